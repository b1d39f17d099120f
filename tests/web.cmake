# The demo's page in headless Chromium against the native recorder (tests/web/run.sh). It
# builds the WebAssembly libraries the first time, so it may take a while.
add_test(NAME web.browser COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/run.sh $<TARGET_FILE:quorvelt-record>
                                  ${CMAKE_CURRENT_BINARY_DIR}/web-run)
set_tests_properties(web.browser PROPERTIES TIMEOUT 2400)
