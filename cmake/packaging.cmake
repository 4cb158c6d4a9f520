# Packages: cpack -G DEB in a Linux build, cpack -G ZIP in the Windows build.
set(CPACK_PACKAGE_NAME glyphrotator)
set(CPACK_PACKAGE_VENDOR "the glyphrotator authors")
set(CPACK_PACKAGE_CONTACT "the glyphrotator authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt or decrypt one word with the Caesar shift cipher")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description, under the one-line summary above.
set(CPACK_PACKAGE_DESCRIPTION
	"glyphrotator is a small interactive console program. It asks whether to encrypt,
decrypt or show its version, then for a word and a key, and writes the word shifted
by the key's number of places in the alphabet on one line. Capital letters shift in
their own alphabet; every other byte is kept. The answers may also come on one line
from a pipe.")

include(CPack)
