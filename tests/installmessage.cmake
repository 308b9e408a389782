# The install's last words (search/datafolders.cmake): one line when its data folder is not among
# the session's data folders, with what to do, and nothing where it is or for a staged install.
#
#   cmake -DCMAKE=... -DBUILD_DIR=... -DTMP=... -P installmessage.cmake
file(REMOVE_RECURSE "${TMP}")
set(prefix "${TMP}/my prefix")
set(warning "hintro: ${prefix}/share is not among this session's data folders (XDG_DATA_DIRS), so GNOME's overview will not search the titles: add it to XDG_DATA_DIRS in ~/.config/environment.d/ and log in again (docs/desktops.md).")
set(failures 0)
# ROW NAME EXPECTED ENV... : cmake --install in that environment; EXPECTED is the line, or "" for none.
function(row name expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ARGN} "${CMAKE}" --install "${BUILD_DIR}" --prefix "${prefix}"
                    OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(STRIP "${errors}" errors)
    if(NOT status EQUAL 0 OR NOT errors STREQUAL expected)
        message("FAIL: ${name}: status ${status}, said:\n${errors}\nexpected:\n${expected}")
        math(EXPR failures "${failures} + 1")
        set(failures ${failures} PARENT_SCOPE)
    endif()
endfunction()
row("not among them" "${warning}" "XDG_DATA_DIRS=/usr/local/share:/usr/share")
row("none named: the default folders" "${warning}" --unset=XDG_DATA_DIRS)
row("among them, written with a slash and a dot step" "" "XDG_DATA_DIRS=/usr/share:${prefix}/./share/")
row("a staged install" "" "XDG_DATA_DIRS=/usr/share" "DESTDIR=${TMP}/stage")
file(REMOVE_RECURSE "${TMP}")
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the install's messages were wrong")
endif()
