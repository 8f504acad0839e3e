// Reads USD text layers with tinyusdz, a USD reader of its own (C++ built to WebAssembly), as a
// check of the layers our writer produces that does not share our code.
//
//   node checkUsda.mjs <file or folder>...
//
// Every .usda file named, or found in a folder named, must load, except those whose names end
// in ".refused.usda", which must be refused. Exits 0 when every file was read as expected, 1
// otherwise, 77 when the reader is not installed (npm ci in this folder).
//
// tinyusdz 0.9.0-rc10 reads an int64 only from 0 to 2^63 - 1 ("Unsigned value expected but got
// '-' sign"), though USD's int64 is signed and ids at or above 2^63 are written negative. So
// before reading, and only for this check, every negative literal -n with 1 <= n <= 2^63 in
// the value of an int64 attribute (its time codes aside) becomes n - 1, its bitwise complement,
// and -0 becomes 0: one valid int64 for another, so tinyusdz checks everything else as written.
// A literal out of the int64 range, or anything that is no integer, is left for it to refuse.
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

const int64Declaration =
  /^[ \t]*(?:(?:uniform|custom|varying|config)[ \t]+)*int64(?:\[\])?[ \t]+[^\s=(]+[ \t]*=[ \t]*/gm;
const negativeLiteral = /(?<![\w.])-(\d+)(?![\w.])/g;
const int64Bound = 2n ** 63n;

// Where the value starting at `start` ends: at the bracket closing its opening one, else at the
// end of the line.
function valueEnd(text, start) {
  const open = text[start];
  const close = { '{': '}', '[': ']', '(': ')' }[open];
  if (close === undefined) {
    const lineEnd = text.indexOf('\n', start);
    return lineEnd < 0 ? text.length : lineEnd;
  }
  let depth = 0;
  for (let i = start; i < text.length; i += 1) {
    if (text[i] === open) depth += 1;
    else if (text[i] === close && (depth -= 1) === 0) return i + 1;
  }
  return text.length;
}

function complementNegatives(values) {
  return values.replace(negativeLiteral, (literal, digits) => {
    const n = BigInt(digits);
    if (n > int64Bound) return literal;
    return n === 0n ? '0' : String(n - 1n);
  });
}

// The values of a time-sample block without its time codes: each sample is "time: value,".
function complementSampleValues(block) {
  let out = '';
  let depth = 0;
  let inValue = false;
  let values = '';
  for (const c of block) {
    if (inValue) {
      if (c === '[' || c === '(') depth += 1;
      else if (c === ']' || c === ')') depth -= 1;
      if (depth === 0 && (c === ',' || c === '}')) {
        out += complementNegatives(values) + c;
        values = '';
        inValue = false;
      } else {
        values += c;
      }
      continue;
    }
    out += c;
    if (c === ':') inValue = true;
  }
  return out + complementNegatives(values);
}

function int64InReadersRange(text) {
  let out = '';
  let last = 0;
  int64Declaration.lastIndex = 0;
  for (let found; (found = int64Declaration.exec(text)) !== null; ) {
    const start = found.index + found[0].length;
    const end = valueEnd(text, start);
    const value = text.slice(start, end);
    out += text.slice(last, start);
    out += value.startsWith('{') ? complementSampleValues(value) : complementNegatives(value);
    last = end;
    int64Declaration.lastIndex = end;
  }
  return out + text.slice(last);
}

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
  const text = int64InReadersRange(readFileSync(file, 'latin1'));
  const loaded = loader.loadAsLayerFromBinary(Buffer.from(text, 'latin1'), file);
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
