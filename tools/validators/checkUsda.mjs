// Reads USD text layers with tinyusdz, a USD reader of its own (C++ built to WebAssembly), as a
// check of the layers our writer produces that does not share our code.
//
//   node checkUsda.mjs <file or folder>...
//
// Every .usda file named, or found in a folder named, must load, except those whose names end
// in ".refused.usda", which must be refused. Exits 0 when every file was read as expected, 1
// otherwise, 77 when the reader is not installed (npm ci in this folder).
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const packageDir = join(here, 'node_modules', 'tinyusdz');
const wasmPath = join(packageDir, 'tinyusdz.wasm');

if (!existsSync(wasmPath)) {
  console.log('tinyusdz check skipped: run "npm ci" in tools/validators');
  process.exit(77);
}

// The package is built for browsers and workers only and refuses node; posing as a worker and
// handing it the module bytes keeps it from looking for either.
process.type = 'renderer';
globalThis.WorkerGlobalScope = class WorkerGlobalScope {};
const { default: initTinyUsdz } = await import(join(packageDir, 'tinyusdz.js'));
const tinyusdz = await initTinyUsdz({ wasmBinary: readFileSync(wasmPath) });

function layersIn(argument) {
  if (!statSync(argument).isDirectory()) return [argument];
  return readdirSync(argument)
    .filter((name) => name.endsWith('.usda'))
    .sort()
    .map((name) => join(argument, name));
}

const files = process.argv.slice(2).flatMap(layersIn);
if (files.length === 0) {
  console.log('checkUsda: no layers to read');
  process.exit(1);
}

let failures = 0;
for (const file of files) {
  const mustRefuse = file.endsWith('.refused.usda');
  const loader = new tinyusdz.TinyUSDZLoaderNative();
  const loaded = loader.loadAsLayerFromBinary(readFileSync(file), file);
  if (loaded === !mustRefuse) {
    console.log(`${mustRefuse ? 'refused' : 'read'}: ${file}`);
    continue;
  }
  failures += 1;
  if (mustRefuse) console.log(`FAILED, read a layer it must refuse: ${file}`);
  else console.log(`FAILED to read ${file}:\n${loader.error()}`);
}
console.log(`${files.length - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
