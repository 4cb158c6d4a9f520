# Writes the changelog of an RPM from the Debian changelog, so that both packages tell the
# same history from one file: each entry becomes
#   * Tue Dec 22 2026 Name <address> - VERSION-RELEASE
#   - an item of the entry, its lines
#     indented by two
# Usage: glyphrotator_rpm_changelog(DEBIAN_CHANGELOG OUTPUT RELEASE)
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
function(glyphrotator_rpm_changelog debian output release)
	file(STRINGS ${debian} lines)
	set(changelog "")
	set(items "")
	foreach(line IN LISTS lines)
		if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
			set(version ${CMAKE_MATCH_1})
		elseif(line MATCHES "^  \\* (.*)$")
			string(APPEND items "- ${CMAKE_MATCH_1}\n")
		elseif(line MATCHES "^    (.*)$")
			string(APPEND items "  ${CMAKE_MATCH_1}\n")
		elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
			if(NOT version OR NOT items)
				message(FATAL_ERROR "${debian}: the entry that ends with '${line}' has no "
					"version or no item")
			endif()
			string(APPEND changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
				"${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n")
			set(version "")
			set(items "")
		elseif(NOT line STREQUAL "")
			message(FATAL_ERROR "${debian}: a line that an RPM's changelog cannot take: '${line}'")
		endif()
	endforeach()
	string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
	file(WRITE ${output} "${changelog}")
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian})
endfunction()
