# Regenerates the Unicode tables into the build folder and fails when they differ from the
# committed src/unicode_data.hpp, so the committed tables cannot drift from their generator.
execute_process(
  COMMAND ${GENERATOR} ${UCD_DIR} ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate_unicode_tables failed: ${status}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${OUTPUT}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from a fresh run of the generator (${OUTPUT}); "
                      "regenerate it and commit the result")
endif()
