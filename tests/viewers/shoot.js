// Takes a picture of a web page in headless Chromium, as a person opening it would see it:
// serves FOLDER and the npm packages of TOOLS on a port of the loopback address, opens
// PAGE from there, waits until the page says that its picture is drawn (window.pictureDrawn
// set to 'drawn', or to a reason why not), and writes the page as a PNG whose background is
// left transparent, so that the model's pixels are the opaque ones.
// Usage: node shoot.js TOOLS CHROMIUM FOLDER PAGE OUTPUT WIDTH HEIGHT
// Exits 0 with the picture written; 1 when the page said it could not draw; 2 when it cannot
// run.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const [tools, chromium, folder, page, output, width, height] = process.argv.slice(2);
if (!height) {
    console.error('usage: node shoot.js TOOLS CHROMIUM FOLDER PAGE OUTPUT WIDTH HEIGHT');
    process.exit(2);
}
const { chromium: driver } = require(path.resolve(tools, 'node_modules', 'playwright-core'));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.glb': 'model/gltf-binary' };
// /tools/... from the npm packages, everything else from the folder; nothing above either.
const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const root = url.startsWith('/tools/') ? path.resolve(tools, 'node_modules') : path.resolve(folder);
    const file = path.join(root, path.normalize(url.replace(/^\/tools\//, '/')));
    if (!file.startsWith(root + path.sep)) {
        response.writeHead(403).end();
        return;
    }
    fs.readFile(file, (error, data) => {
        if (error) {
            response.writeHead(404).end();
            return;
        }
        const type = types[path.extname(file)] || 'application/octet-stream';
        response.writeHead(200, { 'Content-Type': type }).end(data);
    });
});

async function main() {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    // No network but the loopback: Chromium's own connections (updates, sync) stay off.
    const browser = await driver.launch({
        executablePath: chromium,
        args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    try {
        const tab = await browser.newPage({ viewport: { width: Number(width), height: Number(height) } });
        tab.on('console', (message) => console.log(`page: ${message.text()}`));
        tab.on('pageerror', (error) => console.log(`page error: ${error.message}`));
        await tab.goto(`http://127.0.0.1:${server.address().port}/${page}`);
        await tab.waitForFunction(() => window.pictureDrawn !== undefined, null, { timeout: 30000 });
        const said = await tab.evaluate(() => window.pictureDrawn);
        if (said !== 'drawn') {
            console.log(`the page could not draw: ${said}`);
            return 1;
        }
        await tab.screenshot({ path: output, omitBackground: true });
        return 0;
    } finally {
        await browser.close();
    }
}

main()
    .then((status) => {
        server.close();
        process.exit(status);
    })
    .catch((error) => {
        console.error(`shoot.js: ${error}`);
        process.exit(2);
    });
