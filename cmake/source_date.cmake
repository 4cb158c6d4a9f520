# The time that the members of the release archives take, in seconds since 1970 as
# SOURCE_DATE_EPOCH has it, so that whoever builds a release gets the same bytes. It is
# SOURCE_DATE_EPOCH where that is set; else the time of the last commit where the sources
# are a git work tree of their own; else the commit's time that git archive wrote into
# packaging/source-date of a source tarball; else the date of the newest entry in
# packaging/debian/changelog, as Debian's tools take it.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
function(glyphrotator_source_date out source git)
	if(DEFINED ENV{SOURCE_DATE_EPOCH})
		set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
		return()
	endif()
	glyphrotator_work_tree(own ${source} "${git}")
	if(own)
		execute_process(COMMAND ${git} -c safe.directory=${source} log -1 --format=%ct
			WORKING_DIRECTORY ${source}
			OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
		if(epoch MATCHES "^[0-9]+$")
			set(${out} ${epoch} PARENT_SCOPE)
			return()
		endif()
	endif()
	file(READ ${source}/packaging/source-date stamp)
	if(stamp MATCHES "^([0-9]+)\n?$")
		set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
		return()
	endif()
	glyphrotator_changelog_date(epoch ${source}/packaging/debian/changelog)
	set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# Whether source is a git work tree of its own: an unrelated work tree above it, or none,
# does not count. git is asked whoever owns the sources, as when root builds a clone of
# another user's.
function(glyphrotator_work_tree out source git)
	set(${out} FALSE PARENT_SCOPE)
	if(NOT git)
		return()
	endif()
	execute_process(COMMAND ${git} -c safe.directory=${source} rev-parse --show-toplevel
		WORKING_DIRECTORY ${source}
		OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	if(top AND EXISTS "${top}")
		file(REAL_PATH "${top}" top)
		file(REAL_PATH "${source}" source)
		if(top STREQUAL source)
			set(${out} TRUE PARENT_SCOPE)
		endif()
	endif()
endfunction()

# The date of the newest entry of a Debian changelog, from the line that ends it:
#  -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
function(glyphrotator_changelog_date out changelog)
	file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
	set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
	if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
		message(FATAL_ERROR "${changelog} has no date in its newest entry: '${trailer}'")
	endif()
	set(day ${CMAKE_MATCH_1})
	list(FIND months ${CMAKE_MATCH_2} month)
	math(EXPR month "${month} + 1")
	set(year ${CMAKE_MATCH_3})
	math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
	math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
	# The days from 1970-01-01 to the date, counted in eras of 400 years from a year that
	# begins in March, so that a leap day comes last.
	if(month LESS_EQUAL 2)
		math(EXPR year "${year} - 1")
		math(EXPR month "${month} + 9")
	else()
		math(EXPR month "${month} - 3")
	endif()
	math(EXPR era "${year} / 400")
	math(EXPR year_of_era "${year} - ${era} * 400")
	math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
	math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
	math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
	math(EXPR epoch "${days} * 86400 + ${seconds} - ${offset}")
	set(${out} ${epoch} PARENT_SCOPE)
endfunction()
