// YUV pictures to RGB, reading the planes as the pictures' copyPlanes lays them into a 32-bit
// texture: picture rows are texture rows, four bytes to a texel; chroma rows follow the luma rows.
// The shader manager puts "#define VERTEX" or "#define PIXEL" and "#define <entry> main" ahead.

#ifdef VERTEX
void vertexMain() {
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
#endif

#ifdef PIXEL
uniform sampler2D planes;
// The picture's width and height, and the texture's side in texels.
uniform vec2 pictureSize;
uniform float textureSide;

// The byte at a column of a texture row; A8R8G8B8 texels hold blue, green, red, alpha in memory order.
float byteAt(float column, float row) {
    vec4 texel = texture2D(planes, (vec2(floor(column / 4.0), row) + 0.5) / textureSide);
    float k = mod(column, 4.0);
    float value = k < 0.5 ? texel.b : (k < 1.5 ? texel.g : (k < 2.5 ? texel.r : texel.a));
    return floor(value * 255.0 + 0.5);
}

// Top-down picture coordinates of the fragment.
vec2 pixel() {
    vec2 p = floor(gl_FragCoord.xy);
    return vec2(p.x, pictureSize.y - 1.0 - p.y);
}

// The fixed-point BT.601 limited-range matrix of the 4:2:0 kernels, 13 fraction bits.
vec4 rgb420(float y, float u, float v) {
    float l = 9535.0 * (y - 16.0);
    float du = u - 128.0, dv = v - 128.0;
    vec3 c = floor(vec3(l + 13074.0 * dv, l - 3203.0 * du - 6660.0 * dv, l + 16531.0 * du) / 8192.0);
    return vec4(clamp(c, 0.0, 255.0) / 255.0, 1.0);
}

void yv12rgbMain() {
    vec2 p = pixel();
    float h = pictureSize.y;
    vec2 c = floor(p / 2.0);
    float v = byteAt(c.x, h + c.y);
    float u = byteAt(c.x, h + floor(h / 2.0) + c.y);
    gl_FragColor = rgb420(byteAt(p.x, p.y), u, v);
}

void nv12rgbMain() {
    vec2 p = pixel();
    vec2 c = floor(p / 2.0);
    float row = pictureSize.y + c.y;
    gl_FragColor = rgb420(byteAt(p.x, p.y), byteAt(2.0 * c.x, row), byteAt(2.0 * c.x + 1.0, row));
}

// The packed kernel's own 8-bit matrix, rounded.
void yuy2rgbMain() {
    vec2 p = pixel();
    float pair = floor(p.x / 2.0);
    float l = 298.0 * (byteAt(2.0 * p.x, p.y) - 16.0);
    float du = byteAt(4.0 * pair + 1.0, p.y) - 128.0;
    float dv = byteAt(4.0 * pair + 3.0, p.y) - 128.0;
    vec3 c = floor(vec3(l + 409.0 * dv + 128.0, l - 100.0 * du - 208.0 * dv + 128.0, l + 516.0 * du + 128.0) / 256.0);
    gl_FragColor = vec4(clamp(c, 0.0, 255.0) / 255.0, 1.0);
}
#endif
