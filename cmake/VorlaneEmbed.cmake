# vorlane_embed_files(<target> <namespace> <file>...)
# Compiles each file into the target as a constant byte array:
#   namespace <namespace> { extern const unsigned char <symbol>[]; extern const unsigned int <symbol>_size; }
# where <symbol> is the file name with every character that is not alphanumeric replaced by '_'
# (VeraBd.ttf -> VeraBd_ttf). The arrays are constant-initialised: nothing runs at load.
function(vorlane_embed_files target ns)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER ${name} symbol)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNS=${ns} -DSYMBOL=${symbol}
              -P ${VORLANE_EMBED_SCRIPT}
      DEPENDS ${file} ${VORLANE_EMBED_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
set(VORLANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)
