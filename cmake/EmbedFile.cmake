# Turns a file into C++ source: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -P EmbedFile.cmake
# writes `const char kName[]` holding the file's bytes (and a terminating zero, not counted)
# and `const std::size_t kNameSize`, so that a program carries the file without reading it.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," content "${content}")
file(WRITE "${OUTPUT}.new"
  "// Made by cmake/EmbedFile.cmake from ${INPUT}: do not edit.\n"
  "#include <cstddef>\n"
  "extern const char ${NAME}[];\n"
  "extern const std::size_t ${NAME}Size;\n"
  "const char ${NAME}[] = {\n${content}'\\0'};\n"
  "const std::size_t ${NAME}Size = ${size};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
