# Runs the tests under Wine in a prefix of the build's own, made once before the first test.
# A wineserver kept alive for the whole run spares each case Wine's start-up, and no
# installer dialog may block a machine without a display.
get_filename_component(wine_dir ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(WINEBOOT wineboot HINTS ${wine_dir} REQUIRED)
find_program(WINESERVER wineserver HINTS ${wine_dir} REQUIRED)

set(wine_environment
	WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix
	WINEARCH=win32
	WINEDEBUG=-all
	WINEDLLOVERRIDES=mscoree,mshtml=)

add_test(NAME wine_start
	COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine_start.sh ${WINESERVER} ${WINEBOOT})
add_test(NAME wine_stop COMMAND ${WINESERVER} -k)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

get_property(tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${wine_environment}")
list(REMOVE_ITEM tests wine_start wine_stop)
set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED wine)
