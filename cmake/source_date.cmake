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
	# git names the folder's path below the top of its work tree: none at the top itself.
	execute_process(COMMAND ${git} -c safe.directory=${source} rev-parse --show-prefix
		WORKING_DIRECTORY ${source} RESULT_VARIABLE failed
		OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	if(NOT failed AND prefix STREQUAL "")
		set(${out} TRUE PARENT_SCOPE)
	endif()
endfunction()

# The date of the newest entry of a Debian changelog, from the line that ends it, as GNU
# date reads it:  -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
function(glyphrotator_changelog_date out changelog)
	file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
	if(NOT trailer MATCHES "  ([A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [+-][0-9]+)$")
		message(FATAL_ERROR "${changelog} has no date in its newest entry: '${trailer}'")
	endif()
	execute_process(COMMAND date --utc --date=${CMAKE_MATCH_1} +%s
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	set(${out} ${epoch} PARENT_SCOPE)
endfunction()
