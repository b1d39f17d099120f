# Included by quorvelt_embed in a WebAssembly build, whose assembler takes no .incbin: the
# file becomes a generated C++ array instead. Sets `output` to the generated source.
set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
add_custom_command(OUTPUT ${output}
  COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${file} -DOUTPUT=${output}
          -P ${PROJECT_SOURCE_DIR}/cmake/EmbedArray.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedArray.cmake
  COMMENT "Embedding ${file}")
