# cmake -DSRC=page -DGZ=page.gz -DOUT=data.cpp -P embed_manpage.cmake
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${SRC} OUTPUT_FILE ${GZ} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${SRC}")
endif()
file(READ ${GZ} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
file(WRITE ${OUT} "// Generated from docs/vorl.1.\n#include \"base/build_info.h\"\n\n"
  "namespace {\nconst unsigned char kPage[] = {${bytes}};\n}\n\n"
  "namespace vorl::base {\nstd::string_view embeddedManPage() {\n"
  "  return {reinterpret_cast<const char*>(kPage), ${size}};\n}\n}  // namespace vorl::base\n")
