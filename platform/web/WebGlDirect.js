// The page's WebGL context reached directly, past Emscripten's GL 1.1 emulation, for the
// passes that need shaders of the program's own (WebGlDirect.h says why and what it offers).
// Linked into the browser program with --js-library. Its objects live in a table of its own
// (VaronelGl.objects), never in the emulation's, so the emulation never sees them; what the
// two share is the context's bindings, which varonel_webgl_begin and varonel_webgl_end set
// aside and give back.
mergeInto(LibraryManager.library, {
  $VaronelGl: {
    objects: [null],  // by number; 0 stands for none
    // From varonel_webgl_begin to varonel_webgl_close: the context is this file's, and what it
    // last bound is known, so that binding it again is left out.
    open: false,
    program: -1,
    pointers: {},     // by attribute: [buffer, size, stride, offset]
    add: function (object) {
      if (!object) return 0;
      VaronelGl.objects.push(object);
      return VaronelGl.objects.length - 1;
    },
    get: function (id) { return VaronelGl.objects[id] || null; },
  },

  varonel_webgl_version__deps: ['$GL'],
  varonel_webgl_version: function () {
    return GL.currentContext ? GL.currentContext.version : 0;
  },

  varonel_webgl_integer: function (name) {
    return GLctx.getParameter(name) | 0;
  },

  varonel_webgl_high_fragment_floats: function () {
    var format = GLctx.getShaderPrecisionFormat(GLctx.FRAGMENT_SHADER, GLctx.HIGH_FLOAT);
    return format && format.precision > 0 ? 1 : 0;
  },

  // A program of the two sources, its attributes at fixed numbers: 0 position, 1 colour,
  // 2 texCoord. 0, with the log's first line in log, when it does not compile or link.
  varonel_webgl_program__deps: ['$VaronelGl'],
  varonel_webgl_program: function (vertexSource, fragmentSource, log, logSize) {
    var gl = GLctx;
    var failure = '';
    function compile(type, source, name) {
      var shader = gl.createShader(type);
      gl.shaderSource(shader, UTF8ToString(source));
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
        failure = name + ' shader does not compile: ' + (gl.getShaderInfoLog(shader) || '');
        gl.deleteShader(shader);
        return null;
      }
      return shader;
    }
    var vertex = compile(gl.VERTEX_SHADER, vertexSource, 'vertex');
    var fragment = vertex && compile(gl.FRAGMENT_SHADER, fragmentSource, 'fragment');
    var program = null;
    if (vertex && fragment) {
      program = gl.createProgram();
      gl.attachShader(program, vertex);
      gl.attachShader(program, fragment);
      gl.bindAttribLocation(program, 0, 'position');
      gl.bindAttribLocation(program, 1, 'colour');
      gl.bindAttribLocation(program, 2, 'texCoord');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        failure = 'shaders do not link: ' + (gl.getProgramInfoLog(program) || '');
        gl.deleteProgram(program);
        program = null;
      }
    }
    if (vertex) gl.deleteShader(vertex);  // freed with the program
    if (fragment) gl.deleteShader(fragment);
    if (!program) {
      stringToUTF8(failure.split('\n')[0], log, logSize);
      return 0;
    }
    return VaronelGl.add(program);
  },

  // The uniform's location in the program, 0 where it has none.
  varonel_webgl_uniform__deps: ['$VaronelGl'],
  varonel_webgl_uniform: function (program, name) {
    return VaronelGl.add(GLctx.getUniformLocation(VaronelGl.get(program), UTF8ToString(name)));
  },

  varonel_webgl_use__deps: ['$VaronelGl'],
  varonel_webgl_use: function (program) {
    if (VaronelGl.program === program) return;
    GLctx.useProgram(VaronelGl.get(program));
    VaronelGl.program = program;
  },

  varonel_webgl_uniform_int__deps: ['$VaronelGl'],
  varonel_webgl_uniform_int: function (location, value) {
    if (location) GLctx.uniform1i(VaronelGl.get(location), value);
  },

  // count vectors of components floats (1 to 4) at values.
  varonel_webgl_uniform_floats__deps: ['$VaronelGl'],
  varonel_webgl_uniform_floats: function (location, components, count, values) {
    if (!location) return;
    var data = HEAPF32.subarray(values >> 2, (values >> 2) + components * count);
    var at = VaronelGl.get(location);
    switch (components) {
      case 1: GLctx.uniform1fv(at, data); break;
      case 2: GLctx.uniform2fv(at, data); break;
      case 3: GLctx.uniform3fv(at, data); break;
      default: GLctx.uniform4fv(at, data); break;
    }
  },

  // A 4 x 4 matrix, column-major.
  varonel_webgl_uniform_matrix__deps: ['$VaronelGl'],
  varonel_webgl_uniform_matrix: function (location, values) {
    if (location)
      GLctx.uniformMatrix4fv(VaronelGl.get(location), false,
                             HEAPF32.subarray(values >> 2, (values >> 2) + 16));
  },

  // A cube map of size x size texels a face, read texel by texel and clamped to its edges:
  // 16-bit depth compared by the texture unit (WebGL 2), or RGBA bytes. 0 when refused.
  varonel_webgl_cube_map__deps: ['$VaronelGl'],
  varonel_webgl_cube_map: function (size, depth) {
    var gl = GLctx;
    while (gl.getError() !== gl.NO_ERROR) {}
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, texture);
    gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (depth) {
      gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_COMPARE_MODE, gl.COMPARE_REF_TO_TEXTURE);
      gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_COMPARE_FUNC, gl.LEQUAL);
    }
    for (var face = 0; face < 6; ++face) {
      var target = gl.TEXTURE_CUBE_MAP_POSITIVE_X + face;
      if (depth)
        gl.texImage2D(target, 0, gl.DEPTH_COMPONENT16, size, size, 0, gl.DEPTH_COMPONENT,
                      gl.UNSIGNED_SHORT, null);
      else
        gl.texImage2D(target, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    }
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, null);
    if (gl.getError() !== gl.NO_ERROR) {
      gl.deleteTexture(texture);
      return 0;
    }
    return VaronelGl.add(texture);
  },

  // A 16-bit depth buffer of size x size for the packed maps' depth test.
  varonel_webgl_depth_buffer__deps: ['$VaronelGl'],
  varonel_webgl_depth_buffer: function (size) {
    var gl = GLctx;
    var buffer = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, buffer);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, size, size);
    gl.bindRenderbuffer(gl.RENDERBUFFER, null);
    return VaronelGl.add(buffer);
  },

  // A framebuffer drawing into one face of the cube map: into its depth (depthBuffer 0), or
  // into its colour with depthBuffer's depth. 0, the status in *status, when incomplete.
  varonel_webgl_face_framebuffer__deps: ['$VaronelGl'],
  varonel_webgl_face_framebuffer: function (cube, face, depthBuffer, status) {
    var gl = GLctx;
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    var target = gl.TEXTURE_CUBE_MAP_POSITIVE_X + face;
    if (depthBuffer) {
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, target,
                              VaronelGl.get(cube), 0);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER,
                                 VaronelGl.get(depthBuffer));
    } else {
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, target,
                              VaronelGl.get(cube), 0);
    }
    var complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    HEAP32[status >> 2] = complete;
    if (complete !== gl.FRAMEBUFFER_COMPLETE) {
      gl.deleteFramebuffer(framebuffer);
      return 0;
    }
    return VaronelGl.add(framebuffer);
  },

  // 0: the canvas's own.
  varonel_webgl_bind_framebuffer__deps: ['$VaronelGl'],
  varonel_webgl_bind_framebuffer: function (framebuffer) {
    GLctx.bindFramebuffer(GLctx.FRAMEBUFFER, VaronelGl.get(framebuffer));
  },

  // The cube map on texture unit `unit` (0: none), unit 0 active again after.
  varonel_webgl_bind_cube_map__deps: ['$VaronelGl'],
  varonel_webgl_bind_cube_map: function (unit, cube) {
    GLctx.activeTexture(GLctx.TEXTURE0 + unit);
    GLctx.bindTexture(GLctx.TEXTURE_CUBE_MAP, VaronelGl.get(cube));
    GLctx.activeTexture(GLctx.TEXTURE0);
  },

  varonel_webgl_buffer__deps: ['$VaronelGl'],
  varonel_webgl_buffer: function () {
    return VaronelGl.add(GLctx.createBuffer());
  },

  // The buffer's bytes replaced by bytes at data; the buffer stays bound.
  varonel_webgl_buffer_data__deps: ['$VaronelGl'],
  varonel_webgl_buffer_data: function (buffer, data, bytes) {
    GLctx.bindBuffer(GLctx.ARRAY_BUFFER, VaronelGl.get(buffer));
    GLctx.bufferData(GLctx.ARRAY_BUFFER, HEAPU8.subarray(data, data + bytes), GLctx.STREAM_DRAW);
  },

  // Vertex attribute `index` read from the buffer: size floats a vertex, stride bytes apart,
  // from byte offset on.
  varonel_webgl_attribute__deps: ['$VaronelGl'],
  varonel_webgl_attribute: function (index, buffer, size, stride, offset) {
    var known = VaronelGl.pointers[index];
    if (known && known[0] === buffer && known[1] === size && known[2] === stride &&
        known[3] === offset) return;
    GLctx.bindBuffer(GLctx.ARRAY_BUFFER, VaronelGl.get(buffer));
    GLctx.vertexAttribPointer(index, size, GLctx.FLOAT, false, stride, offset);
    if (!known) GLctx.enableVertexAttribArray(index);
    VaronelGl.pointers[index] = [buffer, size, stride, offset];
  },

  varonel_webgl_draw: function (mode, first, count) {
    GLctx.drawArrays(mode, first, count);
  },

  varonel_webgl_delete__deps: ['$VaronelGl'],
  varonel_webgl_delete: function (id) {
    var object = VaronelGl.get(id);
    if (!object) return;
    var gl = GLctx;
    if (VaronelGl.program === id) VaronelGl.program = -1;
    for (var index in VaronelGl.pointers)
      if (VaronelGl.pointers[index][0] === id) VaronelGl.pointers[index][0] = -1;
    if (object instanceof WebGLProgram) gl.deleteProgram(object);
    else if (object instanceof WebGLTexture) gl.deleteTexture(object);
    else if (object instanceof WebGLFramebuffer) gl.deleteFramebuffer(object);
    else if (object instanceof WebGLRenderbuffer) gl.deleteRenderbuffer(object);
    else if (object instanceof WebGLBuffer) gl.deleteBuffer(object);
    VaronelGl.objects[id] = null;
  },

  // The emulation's last draw set up its program, vertex attributes and temporary buffer and
  // keeps them for a next draw of the same kind; they are taken down here, as the emulation
  // itself does before another kind of draw. Nothing to do when the context is this file's
  // still (a pass after a pass, with no draw of the emulation's between).
  varonel_webgl_begin__deps: ['$GLImmediate', '$VaronelGl'],
  varonel_webgl_begin: function () {
    if (VaronelGl.open) return;
    if (GLImmediate.lastRenderer) GLImmediate.lastRenderer.cleanup();
    GLImmediate.lastRenderer = null;
    VaronelGl.open = true;
    VaronelGl.program = -1;
    VaronelGl.pointers = {};
  },

  // Before the emulation draws again: what it takes to be bound, bound again (the program it
  // was given, none for its own; the array buffer the program bound; the texture unit it
  // made active), the attributes enabled here off again. Its own program and temporary buffer
  // it binds anew at its next draw.
  varonel_webgl_close__deps: ['$GL', '$GLImmediate', '$VaronelGl'],
  varonel_webgl_close: function () {
    if (!VaronelGl.open) return;
    var gl = GLctx;
    for (var index in VaronelGl.pointers) gl.disableVertexAttribArray(+index);
    VaronelGl.pointers = {};
    gl.useProgram(GL.currProgram ? GL.programs[GL.currProgram] : null);
    VaronelGl.program = -1;
    GLImmediate.fixedFunctionProgram = 0;
    var bound = gl.currentArrayBufferBinding;
    gl.bindBuffer(gl.ARRAY_BUFFER, bound ? GL.buffers[bound] : null);
    GLImmediate.lastArrayBuffer = null;
    gl.activeTexture(gl.TEXTURE0 + GLImmediate.TexEnvJIT.getActiveTexture());
    VaronelGl.open = false;
  },
});
