# What no test inherits from the caller's session (support/hermetic.env, which both kits read
# too), as ctest's environment changes: NAME=unset: or NAME=set:VALUE. hermetic_tests(NAME...)
# applies them to tests of any folder, and gives each test a home folder of its own, made
# empty at configure time, so that nothing in the user's home can change a result.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/support/hermetic.env)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/support/hermetic.env hermetic_lines REGEX "^[A-Za-z_]")
set(HERMETIC_ENVIRONMENT)
foreach(line IN LISTS hermetic_lines)
    if(line MATCHES "^([A-Za-z_0-9]+)=(.*)$")
        list(APPEND HERMETIC_ENVIRONMENT "${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}")
    else()
        list(APPEND HERMETIC_ENVIRONMENT "${line}=unset:")
    endif()
endforeach()
set(HERMETIC_HOMES ${CMAKE_BINARY_DIR}/test-homes)

function(hermetic_tests)
    foreach(test IN LISTS ARGN)
        set(home ${HERMETIC_HOMES}/${test})
        file(REMOVE_RECURSE ${home})
        file(MAKE_DIRECTORY ${home})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${HERMETIC_ENVIRONMENT};HOME=set:${home}")
    endforeach()
endfunction()
