// Validates the bills of materials of a release with well-kept tools: each with the CycloneDX
// library's strict JSON validator for CycloneDX 1.7, its licence expressions with
// spdx-expression-parse, its purls with packageurl-js, and its artifact as the tools of its
// kind read it (tar, unzip, dpkg-deb, rpm, rpm2cpio with cpio, msiextract): the artifact's
// SHA-256, its files and theirs, the licence that it states, the purl of its kind and the
// range of versions that it accepts of what its program loads. docs/releasing.md says what
// each bill must hold; the title of each check says what it asks.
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
const { PackageURL } = require('packageurl-js');
const parseExpression = require('spdx-expression-parse');

const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');
// What a tool writes, in the words of the C locale.
const run = (command, args, options = {}) => childProcess.execFileSync(command, args,
  { env: { ...process.env, LC_ALL: 'C' }, maxBuffer: 1 << 28, ...options });
const said = (command, ...args) => run(command, args).toString();
const property = (c, name) => ((c.properties || []).find((p) => p.name === name) || {}).value;
const expression = (c) => {
  const licence = (c.licenses || [])[0] || {};
  return licence.expression || (licence.license || {}).id;
};
const sumOf = (c) => ((c.hashes || []).find((h) => h.alg === 'SHA-256') || {}).content;
// The top-level components that are libraries, linked in or loaded.
const libraries = (bom, linkage) => (bom.components || []).filter((c) => c.type === 'library' &&
  (!linkage || property(c, 'glyphrotator:linkage') === linkage));
const programOf = (bom) => (bom.components || []).find((c) => c['bom-ref'] === 'program');
// A purl as packageurl-js writes it, so that two spellings of one purl are one; or null.
const canonical = (purl) => {
  try {
    return PackageURL.fromString(purl).toString();
  } catch (error) {
    return null;
  }
};

// The artifact and every component of its bill, those nested in another too, each with the
// one that holds it: the artifact holds the program.
function everyComponent(bom) {
  const found = [{ c: bom.metadata.component, holder: null }];
  const add = (components, holder) => {
    for (const c of components || []) {
      found.push({ c, holder: holder || (c === programOf(bom) ? bom.metadata.component : null) });
      add(c.components, c);
    }
  };
  add(bom.components, null);
  return found;
}

function licenceProblems(bom) {
  const problems = [];
  for (const { c } of everyComponent(bom)) {
    for (const licence of c.licenses || []) {
      if (licence.expression === undefined) continue;
      try {
        parseExpression(licence.expression);
      } catch (error) {
        problems.push(`${c.name}: ${licence.expression}: ${error.message}`);
      }
    }
  }
  return problems;
}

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

// The artifact is beside the bill with the SHA-256 that the bill names, and so are its files,
// the program among them, each in the bill with its SHA-256.
function fileProblems(file, bom) {
  if (!fs.existsSync(file)) return [`${path.basename(file)} is not beside its bill of materials`];
  const sum = sha256(fs.readFileSync(file));
  const problems = sumOf(bom.metadata.component) === sum ? [] :
    [`${path.basename(file)} has the SHA-256 ${sum}`];
  const named = {};
  for (const c of bom.components || []) {
    const held = property(c, 'glyphrotator:file');
    if (c['bom-ref'].startsWith('artifact/') || held) named[held || c.name] = sumOf(c);
  }
  // A file of the artifact that the bill names without its SHA-256, the program too, or not
  // at all, has in the bill another SHA-256 than its own, or none.
  const held = artifactFiles(file);
  for (const [name, contents] of Object.entries(held)) {
    if (!(name in named)) problems.push(`${name} is in the artifact and not in the bill`);
    else if (named[name] !== sha256(contents)) {
      problems.push(`${name} has the SHA-256 ${sha256(contents)}`);
    }
  }
  return problems.concat(Object.keys(named).filter((name) => !(name in held))
    .map((name) => `${name} is in the bill and not in the artifact`));
}

// The purl of the artifact as one of its kind: a Debian package and an RPM by the name,
// version and architecture that they give themselves, any other by its version and file name.
function artifactPurl(file) {
  const name = path.basename(file);
  if (name.endsWith('.deb')) {
    const [called, version, arch] = said('dpkg-deb', '--show', '--showformat',
      '${Package} ${Version} ${Architecture}', file).split(' ');
    return ['deb', 'glyphrotator', called, version, { arch }];
  }
  if (name.endsWith('.rpm')) {
    const [called, version, arch] = said('rpm', '-qp', '--qf',
      '%{NAME} %{VERSION}-%{RELEASE} %{ARCH}', file).split(' ');
    return ['rpm', 'glyphrotator', called, version, { arch }];
  }
  return ['generic', undefined, 'glyphrotator', /^glyphrotator-([0-9.]*[0-9])/.exec(name)[1],
    { file_name: name }];
}

// The artifact has the purl of its kind, and the program that purl with the path of its file
// in the artifact; a part of a component with a purl has the component's with the part's path;
// no purl stands twice. sums gathers the SHA-256 of each file that a purl names.
function purlProblems(file, bom, sums) {
  const problems = [];
  const program = programOf(bom);
  for (const [c, subpath] of [[bom.metadata.component], [program, property(program || {},
    'glyphrotator:file')]].filter(([c]) => c && fs.existsSync(file))) {
    const wanted = new PackageURL(...artifactPurl(file), subpath).toString();
    if (canonical(c.purl || '') !== wanted) {
      problems.push(`${c.name} has the purl ${c.purl}, not ${wanted}`);
    }
  }
  const seen = new Set();
  for (const { c, holder } of everyComponent(bom).filter((e) => e.c.purl !== undefined)) {
    const purl = canonical(c.purl);
    if (!purl) problems.push(`${c.purl} is no purl`);
    else if (seen.has(purl)) problems.push(`${c.purl} stands more than once`);
    seen.add(purl);
    const part = purl && PackageURL.fromString(purl);
    if (part && holder && holder !== bom.metadata.component && holder.purl &&
      (!part.subpath || canonical(holder.purl) !== new PackageURL(part.type, part.namespace,
        part.name, part.version, part.qualifiers).toString())) {
      problems.push(`${c.name}: its purl ${c.purl} is not that of ${holder.name} with a path`);
    }
    if (purl && sumOf(c)) sums.set(purl, new Set([...(sums.get(purl) || []), sumOf(c)]));
  }
  return problems;
}

// A Debian package names the distribution and the source package that it was built from; a
// cross tool chain's package, named for the architecture that it builds for, is a copy of a
// library whose source and upstream version the purl and the CPE give to a scanner. What an
// RPM's program loads is no Debian package.
function packageProblems(bom) {
  const problems = [];
  const rpm = bom.metadata.component.name.endsWith('.rpm');
  for (const c of libraries(bom)) {
    const dynamic = property(c, 'glyphrotator:linkage') === 'dynamic';
    if (rpm && dynamic && (c.purl || '').startsWith('pkg:deb/')) {
      problems.push(`${c.name}: the RPM's program loads it as a Debian package, ${c.purl}`);
    }
    if (!(c.purl || '').startsWith('pkg:deb/') || c.isExternal) continue;
    const q = (canonical(c.purl) && PackageURL.fromString(c.purl).qualifiers) || {};
    if (!/^debian-[0-9]+$/.test(q.distro || '')) problems.push(`${c.purl} names no distro`);
    const [name, version] = (property(c, 'glyphrotator:source-package') || '').split(' ');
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

// Each LicenseRef- that a component's licence names has its text in the evidence of the
// component or of one that holds it.
function licenceRefProblems(bom) {
  const problems = [];
  const all = everyComponent(bom);
  const holders = new Map(all.map((e) => [e.c, e.holder]));
  for (const { c } of all) {
    const texts = [];
    for (let at = c; at; at = holders.get(at)) {
      texts.push(...((at.evidence || {}).licenses || []).map((l) => l.license || {}));
    }
    for (const ref of new Set((expression(c) || '').match(/LicenseRef-[A-Za-z0-9.-]+/g))) {
      if (!texts.some((l) => l.name === ref && ((l.text || {}).content || '').trim())) {
        problems.push(`${c.name}: ${ref} has no text`);
      }
    }
  }
  return problems;
}

// The comparisons of a Debian package's dependency, as vers writes them.
const RELATIONS = { '>=': '>=', '<=': '<=', '>>': '>', '<<': '<', '=': '' };

// The range of versions of a library that the program loads which the package accepts: a
// Debian package's dependencies on the library's package; of an RPM, from the newest version
// of the C library's symbols that it requires.
function acceptedRange(file, component) {
  if (file.endsWith('.deb')) {
    const relation = /^\s*([^\s:(]+)(?::\S+)?\s*(?:\((\S+)\s*([^)\s]+)\))?\s*$/;
    const ranges = said('dpkg-deb', '--field', file, 'Depends').split(',')
      .map((d) => relation.exec(d)).filter((d) => d && d[1] === component.name)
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
// build machine's. The validator requires the range to stand alone, with no version, in a
// component that is external (isExternal).
function loadedProblems(file, bom) {
  const problems = [];
  for (const c of libraries(bom, 'dynamic')) {
    for (const pinned of ['version', 'cpe', 'pedigree'].filter((p) => c[p] !== undefined)) {
      problems.push(`${c.name}: the program loads it, and it has a ${pinned}`);
    }
    if ((c.purl || '').includes('@')) problems.push(`${c.name}: its purl ${c.purl} has a version`);
    const wanted = fs.existsSync(file) ? acceptedRange(file, c) : null;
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

// The licence that the artifact states itself for all that it holds: an RPM's License tag,
// the line of its notices in SPDX's words, or a Debian package's paragraph of its program.
function statedLicence(file) {
  if (file.endsWith('.rpm')) return said('rpm', '-qp', '--qf', '%{LICENSE}', file);
  const held = artifactFiles(file);
  const notices = Object.keys(held).find((n) => /(^|\/)THIRD-PARTY-NOTICES(\.txt)?$/.test(n));
  const copyright = Object.keys(held).find((n) => /^usr\/share\/doc\/[^/]+\/copyright$/.test(n));
  if (notices) {
    const found = /in SPDX's words,\r?\n {4}(\S[^\r\n]*)/.exec(held[notices].toString('utf8'));
    return found ? found[1] : 'nothing';
  }
  const program = copyright && held[copyright].toString('utf8').split('\n\n')
    .find((p) => /^Files: \S+\/glyphrotator$/m.test(p));
  const licence = program && /^License: (.*)$/m.exec(program);
  return licence ? spdx(licence[1]) : 'nothing';
}

// The artifact's licence is that of the program's own code and of every component linked into
// it, the one that the artifact states itself (but the source tarball, which states its
// files' own), and the program's.
function statedProblems(file, bom) {
  const problems = [];
  const licence = expression(bom.metadata.component);
  if (!licence) return ['the artifact has no licence'];
  const terms = (e) => new Set((e || '').split(' AND '));
  const wanted = new Set(['MIT', ...libraries(bom, 'static')
    .flatMap((c) => [...terms(expression(c))])]);
  const same = (a, b) => a.size === b.size && [...a].every((t) => b.has(t));
  if (!same(terms(licence), wanted)) {
    problems.push(`the artifact is under ${licence}, and it holds ${[...wanted].join(' AND ')}`);
  }
  const stated = fs.existsSync(file) && !/^glyphrotator-[0-9.]+\.tar\.gz$/.test(path.basename(file))
    ? statedLicence(file) : null;
  if (stated !== null && !same(terms(stated), terms(licence))) {
    problems.push(`the artifact states ${stated}, and its bill ${licence}`);
  }
  const program = expression(programOf(bom) || { licenses: [{ expression: licence }] });
  if (program !== licence) problems.push(`the program is under ${program}, not ${licence}`);
  return problems;
}

async function main() {
  const folder = process.argv[2];
  const validator = new CDX.Validation.JsonStrictValidator(CDX.Spec.Version.v1dot7);
  const documents = fs.readdirSync(folder).filter((n) => n.endsWith('.cdx.json')).sort();
  const artifacts = fs.readdirSync(folder)
    .filter((n) => !n.endsWith('.cdx.json') && n !== 'SHA256SUMS');
  const sums = new Map();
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
    const file = path.join(folder, bom.metadata.component.name);
    report(`${name} is valid CycloneDX 1.7`,
      (errors === null ? [] : [JSON.stringify(errors, null, 1).slice(0, 2000)])
        .concat(bom.specVersion === '1.7' ? [] : [`its specVersion is ${bom.specVersion}`]));
    report(`${name}: its licence expressions parse`, licenceProblems(bom));
    report(`${name}: it names its artifact and the artifact's files, with their SHA-256`,
      fileProblems(file, bom));
    report(`${name}: its artifact and program are under the licence that it states, of all ` +
      'that it holds', statedProblems(file, bom));
    report(`${name}: the artifact has the purl of its kind, the program and each part that of ` +
      'what holds it with a path, and no purl stands twice', purlProblems(file, bom, sums));
    report(`${name}: what the program loads is a dependency by the range that the package accepts`,
      loadedProblems(file, bom));
    report(`${name}: each Debian package names its distribution, its source and its upstream`,
      packageProblems(bom));
    report(`${name}: every LicenseRef- has its text`, licenceRefProblems(bom));
    console.log(`  ${libraries(bom).length} components linked in: ` + libraries(bom).map((c) =>
      `${c.name} ${c.version || c.versionRange} ` +
      `(${property(c, 'glyphrotator:linkage')}, ${expression(c)})`).join('; '));
  }
  report('no purl names two files of different SHA-256 across the bills', [...sums]
    .filter(([, found]) => found.size > 1).map(([purl, found]) => `${purl}: ${[...found]}`));
  console.log(`${number - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
