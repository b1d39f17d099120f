// The page around the demo: hands the URL's parameters to the module, shows the "click to
// start" cover, full screen on a click or F, and what the module reports. window.quorvelt is
// what a test or a curious person can read.
'use strict';
(function () {
  var canvas = document.getElementById('screen');
  var cover = document.getElementById('cover');
  var notice = document.getElementById('notice');
  var params = new URLSearchParams(location.search);
  var automated = params.has('record') || params.has('bench');

  var state = window.quorvelt = {
    frames: 0, firstFrameMs: null, ended: false, status: null, report: null, messages: [], audio: null,
    // Bytes of a file the module wrote (a recording's frames and sound), base64-encoded.
    readFile: function (path) {
      var bytes = Module.FS.readFile(path), text = '';
      for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };

  function show(text) {
    document.getElementById('notice-text').textContent = text;
    notice.classList.remove('hidden');
  }

  function startSound() {
    cover.classList.add('hidden');
    if (state.audio && state.audio.state !== 'running') state.audio.resume();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
  }

  // exit() ends the module by throwing; that is the normal end, not an error.
  window.addEventListener('error', function (event) {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
  cover.addEventListener('click', startSound);
  canvas.addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', function (event) {
    if (event.code === 'KeyF' && !event.repeat) toggleFullscreen();
  });
  if (automated) cover.classList.add('hidden');

  var args = [];
  params.forEach(function (value, name) { args.push('--' + name, value); });

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { show('The demo stopped: ' + what); },
    quorveltPage: {
      onFrame: function () {
        if (state.frames++ === 0) state.firstFrameMs = performance.now();
      },
      onMessageBox: function (text, caption) {
        state.messages.push(text);
        cover.classList.add('hidden');
        show(caption + ': ' + text);
      },
      onEnded: function (status) {
        state.ended = true;
        state.status = status;
        cover.classList.add('hidden');
        if (!state.messages.length) show('The demo has ended.');
      },
      onReport: function (report) { state.report = report; },
      onAudio: function (context) {
        state.audio = context;
        if (cover.classList.contains('hidden')) context.resume();
      },
    },
  };

  var loader = document.createElement('script');
  loader.src = 'quorvelt.js';
  loader.onerror = function () { show('The demo could not be loaded.'); };
  document.body.appendChild(loader);
})();
