# Run by cmake --install, after the rest: GNOME Shell reads search providers from the session's
# data folders (XDG_DATA_DIRS) alone, never from ~/.local/share, so an install whose data folder
# is not among them says so, in one line with what to do. A staged install (DESTDIR) is for
# another system, and says nothing. `hintro_data_folder` is the install's data folder.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
function(hintro_folder_key path out)          # a folder as written, without "." steps or a trailing /
    cmake_path(SET path NORMALIZE "${path}")
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()
cmake_path(ABSOLUTE_PATH hintro_data_folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
hintro_folder_key("${hintro_data_folder}" installed)
set(session "$ENV{XDG_DATA_DIRS}")
if(session STREQUAL "")
    set(session "/usr/local/share:/usr/share")    # where desktops look when the session names none
endif()
string(REPLACE ":" ";" session "${session}")
foreach(folder IN LISTS session)
    hintro_folder_key("${folder}" folder)
    if(folder STREQUAL installed)
        return()
    endif()
endforeach()
message(NOTICE "hintro: ${installed} is not among this session's data folders (XDG_DATA_DIRS), so GNOME's overview "
               "will not search the titles: add it to XDG_DATA_DIRS in ~/.config/environment.d/ and log in again "
               "(docs/desktops.md).")
