# Two tiny glb files of one slope from the sea (-1 m) to 600 m in two triangles: the height
# colours as a 1 x N ramp texture along t, and as COLOR_0 vertex colours.
import json, os, struct, sys, zlib
os.chdir(sys.argv[1] if len(sys.argv) > 1 else '.')
STOPS=[(0,(56,142,60)),(12,(106,170,72)),(25,(168,198,92)),(40,(230,220,130)),(55,(222,180,96)),(70,(184,128,70)),(85,(140,96,70)),(95,(200,190,185)),(100,(255,255,255))]
SEA=(52,110,186)
LO,HI=-0.001,0.599
SCALE=1/(HI-LO+0.001)
def ramp(m):
    if m < -0.8: return SEA
    p = m/599*100
    if p<=0: return STOPS[0][1]
    for (a,ca),(b,cb) in zip(STOPS,STOPS[1:]):
        if p<=b:
            f=(p-a)/(b-a); return tuple(round(x+(y-x)*f) for x,y in zip(ca,cb))
    return STOPS[-1][1]
N=4096
tex=[]
for i in range(N):
    t=1-(i+0.5)/N
    h=LO if i==N-1 else LO+t/SCALE
    tex.append(ramp(h*1000))
def png(pixels):
    raw=b''.join(b'\0'+bytes(p) for p in pixels)
    def chunk(k,d): return struct.pack('>I',len(d))+k+d+struct.pack('>I',zlib.crc32(k+d))
    return b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',1,len(pixels),8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
# A strip: x east 0..100 m, z -north; heights: west edge sea (-1 m), east edge 600 m.
heights=[-1.0,599.0,-1.0,599.0]
pos=[(0,-1,0),(100,599,0),(0,-1,-50),(100,599,-50)]
idx=[0,1,2,2,1,3]
ts=[(h/1000-LO)*SCALE for h in heights]
def srgb2lin(c):
    c=c/255; return c/12.92 if c<=0.04045 else ((c+0.055)/1.055)**2.4
def build(kind):
    bin=bytearray(); views=[]; acc=[]
    def add(data, target=None):
        while len(bin)%4: bin.append(0)
        off=len(bin); bin.extend(data); v={'buffer':0,'byteOffset':off,'byteLength':len(data)}
        if target: v['target']=target
        views.append(v); return len(views)-1
    p=add(b''.join(struct.pack('<3f',*q) for q in pos),34962)
    acc.append({'bufferView':p,'componentType':5126,'count':4,'type':'VEC3','min':[0,-1,-50],'max':[100,599,0]})
    attrs={'POSITION':0}
    if kind=='texture':
        u=add(b''.join(struct.pack('<2f',0.5,1-t) for t in ts),34962)
        acc.append({'bufferView':u,'componentType':5126,'count':4,'type':'VEC2'}); attrs['TEXCOORD_0']=1
    else:
        cols=[tuple(srgb2lin(c) for c in ramp(h)) for h in heights]
        c=add(b''.join(struct.pack('<3f',*q) for q in cols),34962)
        acc.append({'bufferView':c,'componentType':5126,'count':4,'type':'VEC3'}); attrs['COLOR_0']=1
    i=add(struct.pack('<6H',*idx),34963)
    acc.append({'bufferView':i,'componentType':5123,'count':6,'type':'SCALAR'})
    mat={'pbrMetallicRoughness':{'baseColorFactor':[1,1,1,1],'metallicFactor':0,'roughnessFactor':1}}
    doc={'asset':{'version':'2.0','generator':'ramp experiment'},'scene':0,'scenes':[{'nodes':[0]}],'nodes':[{'mesh':0}],
         'meshes':[{'primitives':[{'attributes':attrs,'indices':len(acc)-1,'material':0}]}],'materials':[mat],'accessors':acc,'bufferViews':views}
    if kind=='texture':
        im=add(png(tex))
        doc['images']=[{'bufferView':im,'mimeType':'image/png'}]
        doc['samplers']=[{'magFilter':9729,'minFilter':9729,'wrapS':33071,'wrapT':33071}]
        doc['textures']=[{'sampler':0,'source':0}]
        mat['pbrMetallicRoughness']['baseColorTexture']={'index':0}
    while len(bin)%4: bin.append(0)
    doc['buffers']=[{'byteLength':len(bin)}]
    j=json.dumps(doc,separators=(',',':')).encode()
    while len(j)%4: j+=b' '
    out=b'glTF'+struct.pack('<II',2,12+8+len(j)+8+len(bin))+struct.pack('<I',len(j))+b'JSON'+j+struct.pack('<I',len(bin))+b'BIN\0'+bytes(bin)
    open(f'ramp-{kind}.glb','wb').write(out)
build('texture'); build('color')
print('ramp at 0,300,599 m:',ramp(0),ramp(300),ramp(599),'sea',SEA)
