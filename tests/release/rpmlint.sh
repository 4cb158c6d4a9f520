#!/bin/sh
# Checks RPMs with rpmlint, with the settings of packaging/rpm/rpmlint.toml, and shows all
# that it says. An RPM is built unsigned, since its signature is the publisher's, made with
# a key that is no part of the sources, so the one error that rpmlint may find is the
# missing signature, and it must find nothing to say of the summary, which it only warns of
# where it does not begin with a capital or ends with a dot. A copy signed with a key made for
# the check must then give rpmlint no error at all, with the header and the payload of the RPM
# as they were: the signature is all that signing adds.
# Usage: rpmlint.sh SOURCE_DIR RPM...
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"
shift
config=$source/packaging/rpm/rpmlint.toml

# A key of the check's own, and a database of rpm's that knows it, in the scratch folder.
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME" "$work/home"
trap 'gpgconf --kill gpg-agent; rm -rf "$work"' EXIT
gpg --batch --quiet --passphrase '' --quick-generate-key \
	'glyphrotator check <check@glyphrotator.invalid>' rsa3072 sign never >"$work/log" 2>&1 &&
	gpg --armor --export check@glyphrotator.invalid >"$work/key.asc" 2>>"$work/log" &&
	HOME="$work/home" rpm --import "$work/key.asc" >>"$work/log" 2>&1
check $? "a key to sign with, that rpm knows"

digests() {
	HOME="$work/home" rpm -qp --qf '%{SHA256HEADER} %{PAYLOADDIGEST}' "$1"
}
for package in "$@"; do
	name=$(basename "$package")
	rpmlint -c "$config" "$package" >"$work/log" 2>&1
	sed 's/^/  /' "$work/log"
	errors=$(grep ': E: ' "$work/log" | sed 's/.*: E: //')
	[ "$errors" = no-signature ] && ! grep -q ': W: summary-' "$work/log"
	check $? "rpmlint finds no error in $name but the missing signature, nor a fault of its summary"

	signed=$work/signed/$name
	mkdir -p "$work/signed"
	cp "$package" "$signed"
	HOME="$work/home" rpmsign --define "__gpg $(command -v gpg)" \
		--define '_gpg_name check@glyphrotator.invalid' --addsign "$signed" \
		</dev/null >"$work/log" 2>&1 &&
		HOME="$work/home" rpmlint -c "$config" "$signed" >>"$work/log" 2>&1 &&
		! grep -q ': E: ' "$work/log" &&
		[ "$(digests "$signed")" = "$(digests "$package")" ]
	check $? "signed, $name gives rpmlint no error, and its header and payload stay"
done
summary
