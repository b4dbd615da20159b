# Builds files into a program as byte arrays. embed_files(target file...) makes a static library
# `target` whose generated source defines, for each file, an entry that
# `EmbeddedResource("<file name>")` (app/Resources.h) finds.
set(_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(embed_files target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  string(REPLACE ";" "," files "${ARGN}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFILES=${files} -P ${_EMBED_SCRIPT}
    VERBATIM
    DEPENDS ${ARGN} ${_EMBED_SCRIPT}
    COMMENT "Embedding resources into ${target}")
  add_library(${target} STATIC ${out})
endfunction()
