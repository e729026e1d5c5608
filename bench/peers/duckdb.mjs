// Times one statement in DuckDB through its node package, inside one
// process: the statement runs RUNS + 1 times, the first (which warms the
// page cache and the engine) is dropped, and the median of the others is
// printed in milliseconds. The statement writes its result itself (COPY ...
// TO a file), so the time holds the file read, the query and the write, and
// leaves out node's start-up.
//
//   node duckdb.mjs PACKAGE_DIR RUNS SQL
import { createRequire } from 'node:module';

const [dir, runsText, sql] = process.argv.slice(2);
const require = createRequire(`${dir}/`);
const { DuckDBInstance } = require('@duckdb/node-api');

const runs = Number(runsText);
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const times = [];
for (let i = 0; i <= runs; ++i) {
  const start = process.hrtime.bigint();
  await connection.run(sql);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (i > 0) times.push(ms);
}
times.sort((a, b) => a - b);
const mid = times.length >> 1;
const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
console.log(median.toFixed(1));
