// Opens a page of tarnquil-convert in headless Chromium as a person who double-clicks it does
// (from file://), with every request that would leave the file refused and counted, and takes
// its picture before and after each kind of mouse use: PREFIX-first.png as it opens, then
// -turned.png after a drag, -nearer.png after the wheel, -shifted.png after a right-button
// drag. Prints one line of JSON: the page's title, its caption, the caption's box (which the
// pictures' figures leave out) and the requests refused.
// Usage: node page.js TOOLS CHROMIUM PAGE PREFIX WIDTH HEIGHT
// Exits 0 with the pictures taken; 1 when the page said it could not draw; 2 when it cannot run.
'use strict';
const path = require('path');
const { pathToFileURL } = require('url');

const [tools, chromium, page, prefix, width, height] = process.argv.slice(2);
if (!height) {
    console.error('usage: node page.js TOOLS CHROMIUM PAGE PREFIX WIDTH HEIGHT');
    process.exit(2);
}
const { chromium: driver } = require(path.resolve(tools, 'node_modules', 'playwright-core'));

async function main() {
    const browser = await driver.launch({
        executablePath: chromium,
        args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const refused = [];
    try {
        const context = await browser.newContext({ viewport: { width: Number(width), height: Number(height) } });
        // The network shut: only the page's own file may load.
        const own = pathToFileURL(page).href;
        await context.route('**/*', (route) => {
            const url = route.request().url();
            if (url.split('#')[0] === own) return route.continue();
            refused.push(url);
            return route.abort();
        });
        const tab = await context.newPage();
        tab.on('pageerror', (error) => console.error(`page error: ${error.message}`));
        await tab.goto(own);
        await tab.waitForFunction(() => window.pictureDrawn !== undefined, null, { timeout: 60000 });
        const said = await tab.evaluate(() => window.pictureDrawn);
        if (said !== 'drawn') {
            console.log(JSON.stringify({ said }));
            return 1;
        }
        const settle = () => tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const shoot = async (name) => { await settle(); await tab.screenshot({ path: `${prefix}-${name}.png` }); };
        await shoot('first');
        const x = Number(width) / 2, y = Number(height) / 2;
        await tab.mouse.move(x, y);
        await tab.mouse.down();
        await tab.mouse.move(x + 120, y + 30, { steps: 8 });
        await tab.mouse.up();
        await shoot('turned');
        await tab.mouse.dblclick(x, y);  // back to the first view
        await tab.mouse.move(x, y);
        await tab.mouse.wheel(0, -600);
        await shoot('nearer');
        await tab.mouse.dblclick(x, y);
        await tab.mouse.move(x, y);
        await tab.mouse.down({ button: 'right' });
        await tab.mouse.move(x + 80, y, { steps: 8 });
        await tab.mouse.up({ button: 'right' });
        await shoot('shifted');
        const facts = await tab.evaluate(() => {
            const caption = document.getElementById('caption');
            const box = caption.getBoundingClientRect();
            return { title: document.title, caption: caption.innerText,
                     box: [box.left, box.top, box.right, box.bottom].map(Math.ceil) };
        });
        facts.refused = refused;
        console.log(JSON.stringify(facts));
        return 0;
    } finally {
        await browser.close();
    }
}

main()
    .then((status) => process.exit(status))
    .catch((error) => {
        console.error(`page.js: ${error}`);
        process.exit(2);
    });
