#!/bin/sh
# Makes the Wine prefix for the tests and leaves a wineserver running for all of them.
# Usage: wine_start.sh WINESERVER WINEBOOT, with WINEPREFIX set.
#
# The server comes first, since wineboot would start one of its own that ends soon after.
# Neither may keep this script's output open, or CTest would wait for them to end.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -eu
mkdir -p "$WINEPREFIX"
"$1" -p </dev/null >/dev/null 2>&1
"$2" -u </dev/null >"$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log"; exit 1; }
