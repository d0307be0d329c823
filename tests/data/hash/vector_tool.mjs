// Reference digests for make_vectors.py from two npm packages: crypto-api (MD2, MD4, RIPEMD-128/256/320,
// Whirlpool) and js-sha3 (Keccak). Reads JSON [{alg, msg}] (msg in hex) on stdin, writes JSON [hex].
// Run with NODE_PATH pointing at a folder where both packages are installed.
import {createRequire} from 'module';
import path from 'path';
const require = createRequire(path.join(process.env.NODE_PATH, 'x.js'));
const base = path.join(process.env.NODE_PATH, 'crypto-api/src');
const Md2 = (await import(path.join(base, 'hasher/md2.mjs'))).default;
const Md4 = (await import(path.join(base, 'hasher/md4.mjs'))).default;
const Ripemd = (await import(path.join(base, 'hasher/ripemd.mjs'))).default;
const Whirlpool = (await import(path.join(base, 'hasher/whirlpool.mjs'))).default;
const {toHex} = await import(path.join(base, 'encoder/hex.mjs'));
const sha3 = require('js-sha3');

const makers = {
    md2: () => new Md2(),
    md4: () => new Md4(),
    ripemd128: () => new Ripemd({length: 128}),
    ripemd256: () => new Ripemd({length: 256}),
    ripemd320: () => new Ripemd({length: 320}),
    whirlpool: () => new Whirlpool(),
};
let input = '';
for await (const chunk of process.stdin) input += chunk;
const out = JSON.parse(input).map(({alg, msg}) => {
    const bytes = Buffer.from(msg, 'hex');
    if (alg.startsWith('keccak')) {
        return sha3[alg.replace('keccak', 'keccak_')].hex(bytes);
    }
    const h = makers[alg]();
    h.update(bytes.toString('latin1'));
    return toHex(h.finalize());
});
process.stdout.write(JSON.stringify(out));
