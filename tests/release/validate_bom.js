// Validates the bills of materials of a release: each with the CycloneDX library's strict JSON
// validator for CycloneDX 1.5, each licence expression with spdx-expression-parse, and the
// SHA-256 that each names for its artifact against the artifact beside it.
// Usage: NODE_PATH=FOLDER/node_modules node validate_bom.js ARTIFACTS_FOLDER
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
'use strict';
const crypto = require('crypto');
const fs = require('fs');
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

async function main() {
  const folder = process.argv[2];
  const validator = new CDX.Validation.JsonStrictValidator(CDX.Spec.Version.v1dot5);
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
    report(`${name} is valid CycloneDX 1.5`,
      errors === null ? [] : [JSON.stringify(errors, null, 1).slice(0, 2000)]);
    const bom = JSON.parse(text);
    report(`${name}: its licence expressions parse`, licenceProblems(bom));
    report(`${name}: it names its artifact with the artifact's SHA-256`, sumProblems(folder, bom));
    const linked = (bom.components || []).filter((c) => c.type === 'library');
    console.log(`  ${linked.length} components linked in: ` + linked.map((c) =>
      `${c.name} ${c.version} (${c.properties.find((p) => p.name === 'glyphrotator:linkage').value}, ` +
      `${c.licenses[0].expression})`).join('; '));
  }
  console.log(`${number - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
