// Checks glTF files with the Khronos glTF validator, a reader that shares no code with our
// exporter.
//
//   node checkGltf.mjs <folder>...
//
// Every .gltf and .glb file in the folders named, or in their subfolders, must validate with
// no errors, its .bin and images read from beside it through their (percent-encoded) uris;
// files whose names end in ".refused.glb" must be reported with errors. Exits 0 when every file
// was judged as expected, 1 otherwise, 77 when the validator is not installed.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', 'gltf-validator', 'index.js'))) {
  console.log('glTF validator check skipped: run "npm ci" in tools/validators');
  process.exit(77);
}
const validator = createRequire(import.meta.url)('gltf-validator');

function filesIn(folder) {
  return readdirSync(folder)
    .sort()
    .flatMap((name) => {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) return filesIn(path);
      return name.endsWith('.gltf') || name.endsWith('.glb') ? [path] : [];
    });
}

const files = process.argv.slice(2).flatMap(filesIn);
if (files.length === 0) {
  console.log('checkGltf: no files to check');
  process.exit(1);
}

let failures = 0;
for (const file of files) {
  const mustRefuse = file.endsWith('.refused.glb');
  const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), {
    uri: file,
    maxIssues: 0,
    externalResourceFunction: async (uri) =>
      new Uint8Array(readFileSync(join(dirname(file), decodeURIComponent(uri)))),
  });
  const errors = report.issues.numErrors;
  if ((errors > 0) === mustRefuse) {
    console.log(`${mustRefuse ? 'refused' : 'valid'}: ${file}`);
    continue;
  }
  failures += 1;
  console.log(`FAILED: ${file} has ${errors} errors`);
  console.log(JSON.stringify(report, null, 2));
}
console.log(`${files.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
