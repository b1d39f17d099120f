// The web host's side in the page: drawing, waiting, events and Web Audio. Linked into the
// loader with --js-library; the page (site/page.js) hands over its canvas and its hooks in
// Module.quorveltPage.
mergeInto(LibraryManager.library, {
  $QuorveltWeb__postset: 'QuorveltWeb.listen();',
  $QuorveltWeb: {
    events: [],
    active: true,
    context: null,
    audio: null,
    page: function() { return Module['quorveltPage'] || {}; },
    // Virtual keys of the keys the run-time knows; others stay the browser's.
    keys: { 'Escape': 0x1B, 'Tab': 0x09, 'AltLeft': 0x12, 'AltRight': 0x12 },
    onKey: function(event, down) {
      var key = QuorveltWeb.keys[event.code];
      if (key === undefined) return;
      event.preventDefault();
      QuorveltWeb.events.push((down ? 1 : 2) << 16 | (event.altKey ? 1 : 0) << 8 | key);
    },
    // Blur and hiding both take focus away; each change is queued once.
    setActive: function(active) {
      if (QuorveltWeb.active === active) return;
      QuorveltWeb.active = active;
      QuorveltWeb.events.push(active ? 4 << 16 : 3 << 16);
    },
    listen: function() {
      if (typeof window === 'undefined') return;
      window.addEventListener('keydown', function(e) { QuorveltWeb.onKey(e, true); });
      window.addEventListener('keyup', function(e) { QuorveltWeb.onKey(e, false); });
      window.addEventListener('blur', function() { QuorveltWeb.setActive(false); });
      window.addEventListener('focus', function() { QuorveltWeb.setActive(true); });
      document.addEventListener('visibilitychange', function() {
        QuorveltWeb.setActive(!document.hidden && document.hasFocus());
      });
    },
    // A zero-delay task: a message to ourselves, which browsers do not clamp as they do timers.
    channel: null,
    pending: [],
    yieldNow: function(resume) {
      if (!QuorveltWeb.channel) {
        QuorveltWeb.channel = new MessageChannel();
        QuorveltWeb.channel.port1.onmessage = function() { QuorveltWeb.pending.shift()(); };
      }
      QuorveltWeb.pending.push(resume);
      QuorveltWeb.channel.port2.postMessage(0);
    },
  },

  quorvelt_web_now: function() { return performance.now(); },

  quorvelt_web_sleep__deps: ['$Asyncify'],
  quorvelt_web_sleep: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, milliseconds); });
  },

  // Animation frames stop in hidden tabs: a slow timer keeps the loop (and its focus
  // handling) going there.
  quorvelt_web_wait_frame__deps: ['$Asyncify'],
  quorvelt_web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var wake = function() { if (!woken) { woken = true; wakeUp(); } };
      requestAnimationFrame(wake);
      setTimeout(wake, 250);
    });
  },

  quorvelt_web_yield__deps: ['$Asyncify', '$QuorveltWeb'],
  quorvelt_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) { QuorveltWeb.yieldNow(wakeUp); });
  },

  quorvelt_web_draw__deps: ['$QuorveltWeb'],
  quorvelt_web_draw: function(rgba, width, height) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!QuorveltWeb.context) QuorveltWeb.context = canvas.getContext('2d', { alpha: false });
    // A view of the heap, made anew each frame since a growing heap replaces its buffer:
    // putImageData copies the pixels once, straight from the module's memory.
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    QuorveltWeb.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    var page = QuorveltWeb.page();
    if (page.onFrame) page.onFrame();
  },

  quorvelt_web_next_event__deps: ['$QuorveltWeb'],
  quorvelt_web_next_event: function() {
    return QuorveltWeb.events.length ? QuorveltWeb.events.shift() : 0;
  },

  quorvelt_web_message_box__deps: ['$QuorveltWeb'],
  quorvelt_web_message_box: function(text, caption) {
    var page = QuorveltWeb.page();
    if (page.onMessageBox) page.onMessageBox(UTF8ToString(text), UTF8ToString(caption));
  },

  quorvelt_web_show_cursor: function(visible) {
    if (Module['canvas']) Module['canvas'].style.cursor = visible ? '' : 'none';
  },

  quorvelt_web_show_window: function(visible, title) {
    if (Module['canvas']) Module['canvas'].style.visibility = visible ? 'visible' : 'hidden';
    if (visible && HEAPU8[title]) document.title = UTF8ToString(title);
  },

  quorvelt_web_ended__deps: ['$QuorveltWeb'],
  quorvelt_web_ended: function(status) {
    var page = QuorveltWeb.page();
    if (page.onEnded) page.onEnded(status);
  },

  quorvelt_web_report__deps: ['$QuorveltWeb'],
  quorvelt_web_report: function(json) {
    var page = QuorveltWeb.page();
    if (page.onReport) page.onReport(JSON.parse(UTF8ToString(json)));
  },

  // A ScriptProcessor pulls the mixer on the page's thread, between the frame loop's waits.
  quorvelt_web_open_audio__deps: ['$QuorveltWeb'],
  quorvelt_web_open_audio: function(rate) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try {
      context = new Context({ sampleRate: rate });
    } catch (e) {
      return 0;
    }
    var frames = 2048;
    var node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(event) {
      var out = event.outputBuffer;
      var left = out.getChannelData(0), right = out.getChannelData(1);
      var at = Module['_quorvelt_web_pull_audio'](out.length) >> 1;
      for (var i = 0; i < out.length; ++i) {
        left[i] = HEAP16[at + 2 * i] / 32768;
        right[i] = HEAP16[at + 2 * i + 1] / 32768;
      }
    };
    node.connect(context.destination);
    QuorveltWeb.audio = { context: context, node: node };
    var page = QuorveltWeb.page();
    if (page.onAudio) page.onAudio(context);
    return 1;
  },

  quorvelt_web_close_audio__deps: ['$QuorveltWeb'],
  quorvelt_web_close_audio: function() {
    var audio = QuorveltWeb.audio;
    if (!audio) return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close();
    QuorveltWeb.audio = null;
  },
});
