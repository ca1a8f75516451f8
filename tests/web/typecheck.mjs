// SPDX-License-Identifier: GPL-3.0-or-later
// The page's TypeScript and the browser tests' own, checked by tsc.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { skip, sourceDir, webDir } from './browser.mjs';

const tsc = path.join(webDir, 'node_modules/.bin/tsc');
if (!existsSync(tsc)) skip(`${tsc} is missing (make web-deps installs it)`);
let failed = 0;
for (const project of ['src/web', 'tests/web']) {
    const r = spawnSync(tsc, ['--noEmit', '-p', path.join(sourceDir, project)], { stdio: 'inherit' });
    console.log(`${project}: ${r.status === 0 ? 'no type errors' : 'type errors'}`);
    if (r.status !== 0) ++failed;
}
process.exit(failed ? 1 : 0);
