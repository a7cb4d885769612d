# Regenerates the bundled sample with tarnquil-genmesh and requires the very same bytes, so
# the committed sample always matches the generator that claims to make it.
# EMULATOR runs a cross-built generator (Wine); empty otherwise.
execute_process(COMMAND ${EMULATOR} ${GENMESH} --coast ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tarnquil-genmesh failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SAMPLE} RESULT_VARIABLE differs)
file(REMOVE ${OUT})
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${SAMPLE} differs from what tarnquil-genmesh --coast writes")
endif()
