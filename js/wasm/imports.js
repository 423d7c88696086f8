// Tells emcc which functions the package's loader gives the module; they stay imports of
// "env", and their bodies here are never used.
mergeInto(LibraryManager.library, {
  codewash_js_sink: function (stream, bytes, size) {},
  codewash_js_clock: function (text) {},
});
