// Loads each glb with three.js's GLTFLoader in Node (the image decoding stubbed: only the
// texture's wiring is read, not its pixels) and prints how the material takes the colours.
import fs from 'fs';
const three = process.env.THREE_DIR;  // the three package's folder
const THREE = await import(`${three}/build/three.module.js`);
const { GLTFLoader } = await import(`${three}/examples/jsm/loaders/GLTFLoader.js`);
globalThis.self = globalThis;
globalThis.createImageBitmap = async (blob, options) => ({ width: 1, height: 4096, close() {}, blobSize: blob.size, options });
for (const file of process.argv.slice(2)) {
  const bytes = fs.readFileSync(file);
  const ab = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  await new Promise((resolve) => new GLTFLoader().parse(ab, '', (gltf) => {
    const mesh = gltf.scene.children[0];
    const m = mesh.material;
    const g = mesh.geometry;
    console.log(file, 'material', m.type, 'vertexColors', m.vertexColors, 'color', m.color.toArray(),
      'map', m.map ? `image ${m.map.image.width}x${m.map.image.height} wrapS ${m.map.wrapS === THREE.ClampToEdgeWrapping ? 'clamp' : m.map.wrapS} wrapT ${m.map.wrapT === THREE.ClampToEdgeWrapping ? 'clamp' : m.map.wrapT} colorSpace ${m.map.colorSpace ?? m.map.encoding} channel ${m.map.channel ?? 0} flipY ${m.map.flipY}` : 'none',
      'attributes', Object.keys(g.attributes).join(','),
      g.attributes.color ? 'colour of first/last vertex ' + JSON.stringify([g.attributes.color.getX(0), g.attributes.color.getX(1)]) : '',
      g.attributes.uv ? 'v of sea/top vertex ' + [g.attributes.uv.getY(0), g.attributes.uv.getY(1)].map((x) => x.toFixed(4)).join(' ') : '');
    resolve();
  }, (e) => { console.log(file, 'error', e.message); resolve(); }));
}
