// Validates the bills of materials of a release: each with the CycloneDX library's strict JSON
// validator for CycloneDX 1.7, each licence expression with spdx-expression-parse, and the
// SHA-256 that each names for its artifact against the artifact beside it. Each names the files
// of its artifact with their SHA-256, the program among them, which are checked against the
// artifact where Node.js reads it (a tarball, a ZIP, a Debian package); gives its artifact the
// licence that the artifact states itself (an RPM's License tag, the paragraph of the program
// in a Debian package's copyright file, the notices of a tarball or a ZIP), that of the
// program's own code and of all that is linked into it; gives the artifact and the program
// the purl pkg:generic/glyphrotator@VERSION; gives each Debian package's purl the
// distribution and the source package that it was built from, and a CPE of the upstream
// version, so that a scanner finds the library that a cross tool chain's package is a copy
// of; names what the program loads, which the artifact does not hold, as a dependency by the
// range of versions that the package accepts, and no version; has the text of every
// LicenseRef- that it names; and names no Debian package as what an RPM's program loads.
// Usage: NODE_PATH=FOLDER/node_modules node validate_bom.js ARTIFACTS_FOLDER
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const CDX = require('@cyclonedx/cyclonedx-library');
const parseExpression = require('spdx-expression-parse');

function licenceProblems(bom) {
  const problems = [];
  const all = [bom.metadata.component, ...(bom.components || [])];
  for (const component of all.flatMap((c) => [c, ...(c.components || [])])) {
    for (const licence of component.licenses || []) {
      if (licence.expression === undefined) continue;
      try {
        parseExpression(licence.expression);
      } catch (error) {
        problems.push(`${component.name}: ${licence.expression}: ${error.message}`);
      }
    }
  }
  return problems;
}

function sumProblems(folder, bom) {
  const artifact = bom.metadata.component;
  const file = path.join(folder, artifact.name);
  if (!fs.existsSync(file)) return [`${artifact.name} is not beside its bill of materials`];
  const sum = crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
  const named = (artifact.hashes || []).find((h) => h.alg === 'SHA-256');
  return named && named.content === sum ? [] : [`${artifact.name} has the SHA-256 ${sum}`];
}

const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');

// The regular files of a tar archive, {name: contents}, in ustar, pax or GNU's long names.
function tarFiles(data) {
  const files = {};
  let longName = null;
  for (let at = 0; at + 512 <= data.length;) {
    const header = data.subarray(at, at + 512);
    if (header.every((b) => b === 0)) break;
    const field = (start, length) => header.subarray(start, start + length).toString('latin1')
      .replace(/\0.*$/s, '');
    const size = parseInt(field(124, 12).trim() || '0', 8);
    const type = field(156, 1) || '0';
    const body = data.subarray(at + 512, at + 512 + size);
    at += 512 + Math.ceil(size / 512) * 512;
    if (type === 'L') { longName = body.toString('utf8').replace(/\0.*$/s, ''); continue; }
    if (type === 'x') {
      const found = /\d+ path=([^\n]*)\n/.exec(body.toString('utf8'));
      if (found) longName = found[1];
      continue;
    }
    const prefix = field(345, 155);
    const name = longName || (prefix ? `${prefix}/${field(0, 100)}` : field(0, 100));
    longName = null;
    if (type === '0' || type === '7') files[name.replace(/^\.\//, '')] = body;
  }
  return files;
}

// The files of a ZIP, {name: contents}, from its central directory.
function zipFiles(data) {
  const files = {};
  const end = data.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  let at = data.readUInt32LE(end + 16);
  for (let n = data.readUInt16LE(end + 10); n > 0; n -= 1) {
    const method = data.readUInt16LE(at + 10);
    const packed = data.readUInt32LE(at + 20);
    const nameLength = data.readUInt16LE(at + 28);
    const name = data.subarray(at + 46, at + 46 + nameLength).toString('utf8');
    const local = data.readUInt32LE(at + 42);
    at += 46 + nameLength + data.readUInt16LE(at + 30) + data.readUInt16LE(at + 32);
    if (name.endsWith('/')) continue;
    const start = local + 30 + data.readUInt16LE(local + 26) + data.readUInt16LE(local + 28);
    const stored = data.subarray(start, start + packed);
    files[name] = method === 8 ? zlib.inflateRawSync(stored) : stored;
  }
  return files;
}

// The files of a member of a Debian package, data.tar.gz or control.tar.gz: {name: contents}.
function debFiles(data, member) {
  for (let at = 8; at + 60 <= data.length;) {
    const name = data.subarray(at, at + 16).toString('latin1').trim().replace(/\/$/, '');
    const size = parseInt(data.subarray(at + 48, at + 58).toString('latin1').trim(), 10);
    if (name === member) return tarFiles(zlib.gunzipSync(data.subarray(at + 60, at + 60 + size)));
    at += 60 + size + (size % 2);
  }
  return null;
}

// The files that the artifact holds, {name: contents}, as Node.js can read them, or null.
function artifactFiles(file) {
  const data = fs.readFileSync(file);
  if (file.endsWith('.tar.gz')) return tarFiles(zlib.gunzipSync(data));
  if (file.endsWith('.zip')) return zipFiles(data);
  if (file.endsWith('.deb')) return debFiles(data, 'data.tar.gz');
  return null;
}

// The strings of an RPM's header, {tag: string or array of strings}: after the lead and the
// signature header, padded to 8 bytes, comes the header, an index of entries and their store.
function rpmHeader(data) {
  let at = 96;
  let header = null;
  for (const padded of [true, false]) {
    if (data.readUIntBE(at, 3) !== 0x8eade8) return null;
    const entries = data.readUInt32BE(at + 8);
    header = { index: at + 16, entries, store: at + 16 + entries * 16 };
    at += 16 + entries * 16 + data.readUInt32BE(at + 12);
    if (padded) at += (8 - (at % 8)) % 8;
  }
  const tags = {};
  for (let n = 0; n < header.entries; n += 1) {
    const entry = header.index + n * 16;
    const [tag, type, offset, count] = [0, 4, 8, 12].map((o) => data.readUInt32BE(entry + o));
    // STRING, STRING_ARRAY and I18NSTRING, each string ended by a NUL.
    if (![6, 8, 9].includes(type)) continue;
    const strings = [];
    for (let p = header.store + offset; strings.length < (type === 6 ? 1 : count);) {
      const end = data.indexOf(0, p);
      strings.push(data.toString('utf8', p, end));
      p = end + 1;
    }
    tags[tag] = type === 6 ? strings[0] : strings;
  }
  return tags;
}
const RPMTAG_LICENSE = 1014;
const RPMTAG_REQUIRENAME = 1049;

// The files of the artifact that the bill names: {name: SHA-256}.
function namedFiles(bom) {
  const named = {};
  for (const c of bom.components || []) {
    const file = (c.properties || []).find((p) => p.name === 'glyphrotator:file');
    const hash = (c.hashes || []).find((h) => h.alg === 'SHA-256');
    if (c['bom-ref'].startsWith('artifact/') || file) {
      named[file ? file.value : c.name] = hash ? hash.content : undefined;
    }
  }
  return named;
}

function fileProblems(folder, bom) {
  const problems = [];
  const named = namedFiles(bom);
  if (!Object.keys(named).length) problems.push('it names no file of its artifact');
  for (const [name, sum] of Object.entries(named)) {
    if (!/^[0-9a-f]{64}$/.test(sum || '')) problems.push(`${name} has no SHA-256`);
  }
  const program = (bom.components || []).find((c) => c['bom-ref'] === 'program');
  if (program && !(program.properties || []).some((p) => p.name === 'glyphrotator:file')) {
    problems.push('the program is not named as a file of the artifact');
  }
  const file = path.join(folder, bom.metadata.component.name);
  const held = fs.existsSync(file) ? artifactFiles(file) : null;
  if (held) {
    for (const [name, contents] of Object.entries(held)) {
      const sum = sha256(contents);
      if (!(name in named)) problems.push(`${name} is in the artifact and not in the bill`);
      else if (named[name] !== sum) problems.push(`${name} has the SHA-256 ${sum}`);
    }
    for (const name of Object.keys(named)) {
      if (!(name in held)) problems.push(`${name} is in the bill and not in the artifact`);
    }
  }
  return problems;
}

function qualifiers(purl) {
  const query = purl.split('?')[1] || '';
  return Object.fromEntries(query.split('&').filter(Boolean).map((q) => q.split('=')
    .map(decodeURIComponent)));
}

// A Debian package names the distribution and the source package that it was built from; a
// cross tool chain's package, named for the architecture that it builds for, is a copy of a
// library whose source and upstream version the purl and the CPE give to a scanner.
function packageProblems(bom) {
  const problems = [];
  const rpm = bom.metadata.component.name.endsWith('.rpm');
  for (const c of (bom.components || []).filter((x) => x.type === 'library')) {
    const linkage = (c.properties || []).find((p) => p.name === 'glyphrotator:linkage');
    if (rpm && linkage && linkage.value === 'dynamic' && (c.purl || '').startsWith('pkg:deb/')) {
      problems.push(`${c.name}: the RPM's program loads it as a Debian package, ${c.purl}`);
    }
    if (!(c.purl || '').startsWith('pkg:deb/') || c.isExternal) continue;
    const q = qualifiers(c.purl);
    if (!/^debian-[0-9]+$/.test(q.distro || '')) problems.push(`${c.purl} names no distro`);
    const source = (c.properties || []).find((p) => p.name === 'glyphrotator:source-package');
    const [name, version] = source ? source.value.split(' ') : [];
    if (q.upstream !== `${name}@${version}`) {
      problems.push(`${c.purl} names the upstream ${q.upstream}, not ${name}@${version}`);
    }
    const upstream = (version || '').replace(/^[0-9]+:/, '').replace(/-[^-]*$/, '');
    if (!new RegExp(`^cpe:2\\.3:a:[^:]+:[^:]+:${upstream.replace(/[.+]/g, '\\$&')}:`)
      .test(c.cpe || '')) {
      problems.push(`${c.name}: the CPE ${c.cpe} does not name ${upstream}`);
    }
    const ancestors = ((c.pedigree || {}).ancestors || []).map((a) => a.purl);
    if (!ancestors.some((a) => a.startsWith(`pkg:deb/debian/${name}@`))) {
      problems.push(`${c.name}: its pedigree names no source package ${name}`);
    }
  }
  return problems;
}

// Each LicenseRef- that a component's licence names has its text in the component's evidence.
function licenceRefProblems(bom) {
  const problems = [];
  const all = [bom.metadata.component, ...(bom.components || [])];
  for (const c of all) {
    const refs = new Set((c.licenses || []).flatMap((l) =>
      (l.expression || '').match(/LicenseRef-[A-Za-z0-9.-]+/g) || []));
    const texts = ((c.evidence || {}).licenses || []).map((l) => l.license || {});
    for (const ref of refs) {
      if (!texts.some((l) => l.name === ref && ((l.text || {}).content || '').trim())) {
        problems.push(`${c.name}: ${ref} has no text`);
      }
    }
  }
  return problems;
}

// The artifact and the program are glyphrotator at the bill's version, by a purl.
function purlProblems(bom) {
  const wanted = `pkg:generic/glyphrotator@${encodeURIComponent(bom.metadata.component.version)}`;
  const program = (bom.components || []).filter((c) => c['bom-ref'] === 'program');
  return [bom.metadata.component, ...program].filter((c) => c.purl !== wanted)
    .map((c) => `${c.name} has the purl ${c.purl}, not ${wanted}`);
}

// The comparisons of a Debian package's dependency, as vers writes them.
const RELATIONS = { '>=': '>=', '<=': '<=', '>>': '>', '<<': '<', '=': '' };

// The range of versions of a library that the program loads which the package accepts: a
// Debian package's dependencies on the library's package; of an RPM, from the newest version
// of the C library's symbols that it requires.
function acceptedRange(file, component) {
  const data = fs.readFileSync(file);
  if (file.endsWith('.deb')) {
    const control = debFiles(data, 'control.tar.gz').control.toString('utf8');
    const depends = ((/^Depends:(.*(?:\n[ \t].*)*)/m.exec(control) || [])[1] || '').split(',');
    const relation = /^\s*([^\s:(]+)(?::\S+)?\s*(?:\((\S+)\s*([^)\s]+)\))?\s*$/;
    const ranges = depends.map((d) => relation.exec(d)).filter((d) => d && d[1] === component.name)
      .map((d) => (d[2] ? RELATIONS[d[2]] + d[3] : '*'));
    return ranges.length ? `vers:deb/${ranges.join('|')}` : null;
  }
  if (file.endsWith('.rpm')) {
    const versions = (rpmHeader(data)[RPMTAG_REQUIRENAME] || [])
      .map((r) => /^libc\.so\.6\(GLIBC_([0-9.]+)\)/.exec(r)).filter(Boolean)
      .map((r) => r[1].split('.').map(Number))
      .sort((a, b) => a[0] - b[0] || (a[1] || 0) - (b[1] || 0));
    return versions.length ? `vers:rpm/>=${versions.pop().join('.')}` : 'vers:rpm/*';
  }
  return null;
}

// What the program loads is not in the artifact: a dependency on the system's library, by
// the range of versions that the package accepts, with no version, CPE or pedigree of the
// build machine's.
function loadedProblems(folder, bom) {
  const problems = [];
  const file = path.join(folder, bom.metadata.component.name);
  for (const c of (bom.components || []).filter((x) => x.type === 'library')) {
    const linkage = (c.properties || []).find((p) => p.name === 'glyphrotator:linkage');
    if (!linkage || linkage.value !== 'dynamic') continue;
    for (const pinned of ['version', 'cpe', 'pedigree'].filter((p) => c[p] !== undefined)) {
      problems.push(`${c.name}: the program loads it, and it has a ${pinned}`);
    }
    if ((c.purl || '').includes('@')) problems.push(`${c.name}: its purl ${c.purl} has a version`);
    if (c.isExternal !== true) problems.push(`${c.name}: the program loads it, not external`);
    const wanted = acceptedRange(file, c);
    if (c.versionRange !== wanted) {
      problems.push(`${c.name}: the range ${c.versionRange}, where the package accepts ${wanted}`);
    }
  }
  return problems;
}

// A licence of a Debian copyright file in SPDX's words: the short names of the licences that
// the Debian packages' programs hold, and an exception "with NAME exception".
const SPDX_NAMES = { Expat: 'MIT', 'GPL-3+': 'GPL-3.0-or-later', 'LGPL-2.1+': 'LGPL-2.1-or-later' };
const spdx = (debian) => debian.split(' and ').map((term) => {
  const [, name, exception] = /^(\S+)(?: with (\S+) exception)?$/.exec(term) || [, term];
  return (SPDX_NAMES[name] || name) + (exception ? ` WITH ${exception}` : '');
}).join(' AND ');

// The licence that the artifact states itself for all that it holds, or null where Node.js
// cannot read it.
function statedLicence(file) {
  const data = fs.readFileSync(file);
  if (file.endsWith('.rpm')) return rpmHeader(data)[RPMTAG_LICENSE];
  const held = artifactFiles(file);
  if (!held) return null;
  const notices = Object.keys(held).find((n) => /(^|\/)THIRD-PARTY-NOTICES(\.txt)?$/.test(n));
  if (notices) {
    const found = /in SPDX's words,\r?\n {4}(\S[^\r\n]*)/.exec(held[notices].toString('utf8'));
    return found ? found[1] : 'nothing';
  }
  const copyright = Object.keys(held).find((n) => /^usr\/share\/doc\/[^/]+\/copyright$/.test(n));
  if (copyright) {
    const program = held[copyright].toString('utf8').split('\n\n')
      .find((p) => /^Files: \S+\/glyphrotator$/m.test(p));
    return program ? spdx(/^License: (.*)$/m.exec(program)[1]) : 'nothing';
  }
  return null;
}

// The artifact's licence is that of the program's own code and of every component linked into
// it, and the one that the artifact states itself.
function statedProblems(folder, bom) {
  const problems = [];
  const licence = ((bom.metadata.component.licenses || [])[0] || {}).expression;
  const terms = (expression) => new Set((expression || '').split(' AND '));
  const linked = (bom.components || []).filter((c) => c.type === 'library' && (c.properties || [])
    .some((p) => p.name === 'glyphrotator:linkage' && p.value === 'static'));
  const wanted = new Set(['MIT', ...linked.flatMap((c) => [...terms(c.licenses[0].expression)])]);
  const same = (a, b) => a.size === b.size && [...a].every((t) => b.has(t));
  if (!same(terms(licence), wanted)) {
    problems.push(`the artifact is under ${licence}, and it holds ${[...wanted].join(' AND ')}`);
  }
  const file = path.join(folder, bom.metadata.component.name);
  const stated = fs.existsSync(file) && !/^glyphrotator-[0-9.]+\.tar\.gz$/.test(path.basename(file))
    ? statedLicence(file) : null;
  if (stated !== null && !same(terms(stated), terms(licence))) {
    problems.push(`the artifact states ${stated}, and its bill ${licence}`);
  }
  return problems;
}

async function main() {
  const folder = process.argv[2];
  const validator = new CDX.Validation.JsonStrictValidator(CDX.Spec.Version.v1dot7);
  const documents = fs.readdirSync(folder).filter((n) => n.endsWith('.cdx.json')).sort();
  const artifacts = fs.readdirSync(folder)
    .filter((n) => !n.endsWith('.cdx.json') && n !== 'SHA256SUMS');
  let number = 0;
  let failed = 0;
  const report = (title, problems) => {
    number += 1;
    console.log(`${problems.length ? 'not ok' : 'ok'} ${number} - ${title}`);
    for (const problem of problems) console.log(`  ${problem}`);
    if (problems.length) failed += 1;
  };
  report('every artifact has a bill of materials',
    artifacts.filter((a) => !documents.includes(`${a}.cdx.json`)).map((a) => `${a} has none`));
  for (const name of documents) {
    const text = fs.readFileSync(path.join(folder, name), 'utf8');
    const errors = await validator.validate(text);
    const bom = JSON.parse(text);
    report(`${name} is valid CycloneDX 1.7`,
      (errors === null ? [] : [JSON.stringify(errors, null, 1).slice(0, 2000)])
        .concat(bom.specVersion === '1.7' ? [] : [`its specVersion is ${bom.specVersion}`]));
    report(`${name}: its licence expressions parse`, licenceProblems(bom));
    report(`${name}: it names its artifact with the artifact's SHA-256`, sumProblems(folder, bom));
    report(`${name}: it names the files of its artifact, with their SHA-256`,
      fileProblems(folder, bom));
    report(`${name}: its artifact has a licence`,
      (bom.metadata.component.licenses || []).length ? [] : ['the artifact has no licence']);
    report(`${name}: its artifact is under the licence that it states, of all that it holds`,
      statedProblems(folder, bom));
    report(`${name}: the artifact and the program are glyphrotator by a purl`, purlProblems(bom));
    report(`${name}: what the program loads is a dependency by the range that the package accepts`,
      loadedProblems(folder, bom));
    report(`${name}: each Debian package names its distribution, its source and its upstream`,
      packageProblems(bom));
    report(`${name}: every LicenseRef- has its text`, licenceRefProblems(bom));
    const linked = (bom.components || []).filter((c) => c.type === 'library');
    console.log(`  ${linked.length} components linked in: ` + linked.map((c) =>
      `${c.name} ${c.version || c.versionRange} ` +
      `(${c.properties.find((p) => p.name === 'glyphrotator:linkage').value}, ` +
      `${c.licenses[0].expression})`).join('; '));
  }
  console.log(`${number - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
