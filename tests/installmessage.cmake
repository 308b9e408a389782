# The install's last words (search/datafolders.cmake, run as cmake --install runs it): one line
# when its data folder is not among the session's data folders, with what to do, and nothing
# where it is or for a staged install. Nothing is installed, so no other test's install is met.
#
#   cmake -DCMAKE=... -DSCRIPT=.../datafolders.cmake -P installmessage.cmake
set(prefix "/opt/my prefix")
set(warning "hintro: ${prefix}/share is not among this session's data folders (XDG_DATA_DIRS), so GNOME's overview will not search the titles: add it to XDG_DATA_DIRS in ~/.config/environment.d/ and log in again (docs/desktops.md).")
set(failures 0)
# ROW NAME EXPECTED ENV... : the script in that environment; EXPECTED is the line, or "" for none.
function(row name expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ARGN} "${CMAKE}" "-DCMAKE_INSTALL_PREFIX=${prefix}"
                            -Dhintro_data_folder=share -P "${SCRIPT}"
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
row("a staged install" "" "XDG_DATA_DIRS=/usr/share" "DESTDIR=/tmp/stage")
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the install's messages were wrong")
endif()
