# The version comes from `git describe` when building from a checkout, else from project().
set(VORL_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE _describe OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE _describe_rc)
  if(_describe_rc EQUAL 0 AND NOT _describe STREQUAL "")
    set(VORL_VERSION "${_describe}")
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_info.cpp.in
               ${PROJECT_BINARY_DIR}/generated/build_info.cpp @ONLY)
list(APPEND VORL_GENERATED_SOURCES ${PROJECT_BINARY_DIR}/generated/build_info.cpp)
