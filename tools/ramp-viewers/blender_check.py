# Imports one glb into Blender, prints what feeds the material's Base Color, and renders a top
# view under a uniform white sky, reading five points from the west (sea) to the east (600 m).
import numpy; numpy.bool = bool  # Blender 3.4's importer still uses the old alias
import bpy, sys
path = sys.argv[sys.argv.index('--')+1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=path)
obj=[o for o in bpy.context.scene.objects if o.type=='MESH'][0]
mat=obj.active_material
nodes=mat.node_tree.nodes
bsdf=[n for n in nodes if n.type=='BSDF_PRINCIPLED'][0]
base=bsdf.inputs['Base Color']
def upstream(sock, depth=0):
    out=[]
    for l in sock.links:
        n=l.from_node; out.append('  '*depth+f'{n.type} {n.name}'+(f' image={n.image.size[:]} extension={n.extension} interpolation={n.interpolation}' if n.type=='TEX_IMAGE' else '')+(f' layer={n.layer_name}' if n.type=='VERTEX_COLOR' else ''))
        for i in n.inputs: out+=upstream(i, depth+1)
    return out
print('BASE COLOR <-', upstream(base) or 'unlinked', tuple(round(x,3) for x in base.default_value))
me=obj.data
print('color attributes:', [a.name for a in me.color_attributes], 'uv:', [u.name for u in me.uv_layers])
# Render a top view with Cycles under a uniform white sky and read three points along the slope.
scene=bpy.context.scene
scene.render.engine='CYCLES'; scene.cycles.samples=16; scene.cycles.device='CPU'; scene.cycles.use_denoising=False
scene.render.resolution_x=200; scene.render.resolution_y=100; scene.render.resolution_percentage=100
scene.view_settings.view_transform='Standard'
world=bpy.data.worlds.new('w'); scene.world=world; world.use_nodes=True
world.node_tree.nodes['Background'].inputs['Color'].default_value=(1,1,1,1)
cam=bpy.data.cameras.new('c'); cam.type='ORTHO'; cam.ortho_scale=100; cam.clip_end=5000
co=bpy.data.objects.new('c',cam); scene.collection.objects.link(co); scene.camera=co
# The model: x east 0..100, y (glTF -z) north 0..50 after import (Blender Z up). Look straight down.
co.location=(50,25,2000); co.rotation_euler=(0,0,0)
scene.render.filepath=path+'.png'
bpy.ops.render.render(write_still=True)
img=bpy.data.images.load(scene.render.filepath)
px=list(img.pixels); W,H=img.size
def at(fx):
    x=int(fx*(W-1)); y=H//2; i=(y*W+x)*4
    return tuple(round(c*255) for c in px[i:i+3])
print('RENDER west, quarter, middle, three quarters, east:', [at(f) for f in (0.02,0.25,0.5,0.75,0.98)])
