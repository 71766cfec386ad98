# The manual page is gzip-compressed and embedded into the library as a byte array.
set(VORL_MANPAGE_SRC ${PROJECT_SOURCE_DIR}/docs/vorl.1)
set(VORL_MANPAGE_GZ ${PROJECT_BINARY_DIR}/generated/vorl.1.gz)
set(VORL_MANPAGE_CPP ${PROJECT_BINARY_DIR}/generated/manpage_data.cpp)
add_custom_command(
  OUTPUT ${VORL_MANPAGE_GZ} ${VORL_MANPAGE_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DSRC=${VORL_MANPAGE_SRC} -DGZ=${VORL_MANPAGE_GZ} -DOUT=${VORL_MANPAGE_CPP}
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_manpage.cmake
  DEPENDS ${VORL_MANPAGE_SRC} ${PROJECT_SOURCE_DIR}/cmake/embed_manpage.cmake
  COMMENT "Embedding the manual page")
list(APPEND VORL_GENERATED_SOURCES ${VORL_MANPAGE_CPP})
