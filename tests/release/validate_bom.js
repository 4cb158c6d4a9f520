// Validates the bills of materials of a release: each with the CycloneDX library's strict JSON
// validator for CycloneDX 1.7, each licence expression with spdx-expression-parse, and the
// SHA-256 that each names for its artifact against the artifact beside it. Each names the files
// of its artifact with their SHA-256, the program among them, which are checked against the
// artifact as the tool of its kind unpacks it (tar, unzip, dpkg-deb, rpm2cpio with cpio,
// msiextract); gives its artifact the licence that the artifact states itself (an RPM's
// License tag, the paragraph of the program in a Debian package's copyright file, the notices
// of a tarball, a ZIP or an installer), that of the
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
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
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

// What a tool writes, in the words of the C locale.
const run = (command, args, options = {}) => childProcess.execFileSync(command, args,
  { env: { ...process.env, LC_ALL: 'C' }, maxBuffer: 1 << 28, ...options });
const said = (command, ...args) => run(command, args).toString();

// How the tool of each kind of artifact unpacks it into a folder.
const UNPACK = [
  [/\.tar\.gz$/, (file, into) => run('tar', ['-xzf', file, '-C', into])],
  [/\.zip$/, (file, into) => run('unzip', ['-q', file, '-d', into])],
  [/\.deb$/, (file, into) => run('dpkg-deb', ['--extract', file, into])],
  [/\.rpm$/, (file, into) => run('cpio', ['-id', '--quiet', '--no-absolute-filenames'],
    { cwd: into, input: run('rpm2cpio', [file]) })],
  [/\.msi$/, (file, into) => run('msiextract', ['-C', into, file])],
];

// The regular files that the artifact holds, {path in it: contents}, each artifact unpacked
// once.
const unpacked = new Map();
function artifactFiles(file) {
  if (!unpacked.has(file)) {
    const into = fs.mkdtempSync(path.join(os.tmpdir(), 'bom-'));
    try {
      UNPACK.find(([kind]) => kind.test(file))[1](file, into);
      const files = {};
      for (const name of fs.readdirSync(into, { recursive: true })) {
        const where = path.join(into, name);
        if (fs.lstatSync(where).isFile()) files[name] = fs.readFileSync(where);
      }
      unpacked.set(file, files);
    } finally {
      fs.rmSync(into, { recursive: true, force: true });
    }
  }
  return unpacked.get(file);
}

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
  if (file.endsWith('.deb')) {
    const depends = said('dpkg-deb', '--field', file, 'Depends').split(',');
    const relation = /^\s*([^\s:(]+)(?::\S+)?\s*(?:\((\S+)\s*([^)\s]+)\))?\s*$/;
    const ranges = depends.map((d) => relation.exec(d)).filter((d) => d && d[1] === component.name)
      .map((d) => (d[2] ? RELATIONS[d[2]] + d[3] : '*'));
    return ranges.length ? `vers:deb/${ranges.join('|')}` : null;
  }
  if (file.endsWith('.rpm')) {
    const versions = said('rpm', '-qp', '--requires', file).split('\n')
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

// The licence that the artifact states itself for all that it holds.
function statedLicence(file) {
  if (file.endsWith('.rpm')) return said('rpm', '-qp', '--qf', '%{LICENSE}', file);
  const held = artifactFiles(file);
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
  return 'nothing';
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
