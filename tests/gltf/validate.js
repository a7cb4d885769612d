// Validates one .glb file with the Khronos glTF validator and prints its report. Exits 0
// only when the report holds no error and no warning; 1 otherwise, 2 when it cannot run.
// Usage: node validate.js VALIDATOR_FOLDER FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, file] = process.argv.slice(2);
if (!folder || !file) {
    console.error('usage: node validate.js VALIDATOR_FOLDER FILE');
    process.exit(2);
}
const validator = require(path.resolve(folder, 'node_modules', 'gltf-validator'));
const bytes = new Uint8Array(fs.readFileSync(file));
// Images referred to by name are looked for beside the file, as a viewer looks for them.
const externalResourceFunction = (uri) =>
    new Promise((resolve, reject) => {
        fs.readFile(path.join(path.dirname(file), decodeURIComponent(uri)), (error, data) =>
            error ? reject(error.toString()) : resolve(new Uint8Array(data)));
    });
validator
    .validateBytes(bytes, { uri: path.basename(file), maxIssues: 0, externalResourceFunction })
    .then((report) => {
        const issues = report.issues;
        for (const message of issues.messages) {
            console.log(`${message.severity} ${message.code} ${message.pointer || ''}: ${message.message}`);
        }
        console.log(`errors ${issues.numErrors} warnings ${issues.numWarnings} infos ${issues.numInfos} hints ${issues.numHints}`);
        const info = report.info || {};
        console.log(`generator ${info.generator} drawCalls ${info.drawCallCount} vertices ${info.totalVertexCount} triangles ${info.totalTriangleCount}`);
        process.exit(issues.numErrors === 0 && issues.numWarnings === 0 ? 0 : 1);
    })
    .catch((error) => {
        console.error(`validation failed: ${error}`);
        process.exit(2);
    });
