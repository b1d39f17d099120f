// What presenting an 800x600 frame costs in headless Chromium: 2D putImageData against a WebGL
// texture upload and draw, each timed over the same frames (readPixels of one pixel waits for
// the GPU side). Usage: node canvas_bench.mjs [FRAMES]
import puppeteer from 'puppeteer-core';

const frames = Number(process.argv[2] || 300);
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
try {
  const page = await browser.newPage();
  const result = await page.evaluate((count) => {
    const w = 800, h = 600, pixels = new Uint8ClampedArray(w * h * 4);
    for (let i = 0; i < pixels.length; ++i) pixels[i] = (i * 2654435761) >>> 24;
    const time = (draw) => {
      const start = performance.now();
      for (let k = 0; k < count; ++k) { pixels[k * 4] = k & 255; draw(); }
      return (performance.now() - start) / count;
    };
    const plain = document.createElement('canvas');
    plain.width = w; plain.height = h;
    const context = plain.getContext('2d', { alpha: false });
    const twoD = time(() => { context.putImageData(new ImageData(pixels, w, h), 0, 0); context.getImageData(0, 0, 1, 1); });
    const canvas = document.createElement('canvas');
    canvas.width = w; canvas.height = h;
    const gl = canvas.getContext('webgl', { alpha: false, antialias: false });
    if (!gl) return { twoD, webgl: null };
    const shader = (type, text) => { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 t; void main(){ t = vec2(p.x + 1.0, 1.0 - p.y) / 2.0; gl_Position = vec4(p, 0, 1); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t; uniform sampler2D s; void main(){ gl_FragColor = texture2D(s, t); }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    const bytes = new Uint8Array(pixels.buffer), probe = new Uint8Array(4);
    const webgl = time(() => {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, probe);
    });
    return { twoD, webgl, renderer: gl.getParameter(gl.RENDERER) };
  }, frames);
  console.log(`canvas: 2D putImageData ${result.twoD.toFixed(3)} ms a frame; WebGL upload and draw ` +
    `${result.webgl === null ? 'unavailable' : result.webgl.toFixed(3) + ' ms a frame (' + result.renderer + ')'}`);
} finally {
  await browser.close();
}
