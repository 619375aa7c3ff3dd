// Meshes a height grid with the npm package delatin at each given maximum
// error, as the reference for the decimation benchmark.
//
// Usage: node delatin_mesh.mjs PREFIX HEIGHTS WIDTH HEIGHT REPEATS MAXERROR...
// PREFIX holds node_modules/delatin; HEIGHTS is a file of WIDTH * HEIGHT
// little-endian float32 heights in rows (x fastest). Prints per maximum error
// one line: "<max error> <triangles> <vertices> <best milliseconds> <error reached>".
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [prefix, file, width, height, repeats, ...errors] = process.argv.slice(2);
const { default: Delatin } = await import(pathToFileURL(path.join(prefix, 'node_modules', 'delatin', 'index.js')).href);
const bytes = readFileSync(file);
const data = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
const w = Number(width), h = Number(height);
if (data.length !== w * h) {
    console.error(`expected ${w * h} heights, read ${data.length}`);
    process.exit(2);
}
for (const e of errors) {
    let best = Infinity, tin = null;
    for (let k = 0; k < Number(repeats); k++) {
        const start = performance.now();
        tin = new Delatin(data, w, h);
        tin.run(Number(e));
        best = Math.min(best, performance.now() - start);
    }
    console.log(`${e} ${tin.triangles.length / 3} ${tin.coords.length / 2} ${best.toFixed(1)} ${tin.getMaxError()}`);
}
