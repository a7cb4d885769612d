# Renders a glb as Blender 3.4 shows it after File > Import > glTF 2.0: the factory settings'
# scene emptied of its cube, light and camera (its world kept), the file imported, its camera
# made the scene's (as Ctrl+Numpad 0 does), and a picture taken with a transparent background.
# ENGINE is WORKBENCH, which draws what the viewport's Solid mode shows (the material's colour
# under the studio light), or EEVEE, a render lit by the file's light and the world. LIGHTING
# is the importer's Lighting Mode (SPEC, COMPAT), or DEFAULT to leave every option as it is.
# Usage: blender --background --factory-startup --python blender-render.py --
#            GLB PNG WIDTH HEIGHT ENGINE LIGHTING
import sys

# Debian's numpy (1.24) no longer has numpy.bool, which the 3.4 importer uses.
import numpy
if not hasattr(numpy, 'bool'):
    numpy.bool = bool

import bpy

glb, png, width, height, engine, lighting = sys.argv[sys.argv.index('--') + 1:]
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)
if lighting == 'DEFAULT':
    bpy.ops.import_scene.gltf(filepath=glb)
else:
    bpy.ops.import_scene.gltf(filepath=glb, convert_lighting_mode=lighting)
scene = bpy.context.scene
cameras = [obj for obj in scene.objects if obj.type == 'CAMERA']
if not cameras:
    print('the file has no camera')
    sys.exit(1)
scene.camera = cameras[0]
scene.render.engine = 'BLENDER_' + engine
if engine == 'EEVEE':
    scene.eevee.taa_render_samples = 8
scene.render.resolution_x = int(width)
scene.render.resolution_y = int(height)
scene.render.resolution_percentage = 100
scene.render.film_transparent = True
scene.render.image_settings.file_format = 'PNG'
scene.render.image_settings.color_mode = 'RGBA'
scene.render.filepath = png
bpy.ops.render.render(write_still=True)
