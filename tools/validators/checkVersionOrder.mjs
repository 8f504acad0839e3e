// Orders version pairs with npm's semver, which shares no code with our comparison.
//
//   node checkVersionOrder.mjs <pairs file>
//
// Each line of the file is "a<TAB>b<TAB>sign": two strict Semantic Versioning texts and the
// sign (-1, 0 or 1) our comparison gave for a against b. semver.compare must give the same
// sign for every pair. Exits 0 when it does, 1 otherwise, 77 when semver is not installed.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', 'semver', 'package.json'))) {
  console.log('semver check skipped: run "npm ci" in tools/validators');
  process.exit(77);
}
const semver = createRequire(import.meta.url)('semver');

const lines = readFileSync(process.argv[2], 'utf8').split('\n').filter((line) => line !== '');
if (lines.length === 0) {
  console.log('checkVersionOrder: no pairs to check');
  process.exit(1);
}

let failures = 0;
for (const line of lines) {
  const [a, b, sign] = line.split('\t');
  let expected;
  try {
    expected = semver.compare(a, b);
  } catch (error) {
    expected = `an error (${error.message})`;
  }
  if (String(expected) !== sign) {
    failures += 1;
    if (failures <= 20) console.log(`${a} vs ${b}: ours ${sign}, semver ${expected}`);
  }
}
console.log(`checkVersionOrder: ${lines.length - failures} of ${lines.length} pairs agree`);
process.exit(failures === 0 ? 0 : 1);
