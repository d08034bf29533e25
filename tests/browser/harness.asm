; Test-only harness for a standard AS3 player: fetches one of the framework's movies, switches its
; signature to the standard uncompressed one, loads it as a child, and lets the page call the
; child's root methods and read its variables through ExternalInterface. Never embedded anywhere.
.movie width 1920 height 1080 rate 30
.document Harness

.class Harness extends flash.display:MovieClip
  .var loader target url

  .init()
    getlocal0
    pushscope
    getlocal0
    constructsuper 0
    ; Pixel coordinates equal page coordinates, as in the game's full-screen view.
    getlocal0
    getproperty stage
    push "noScale"
    setproperty scaleMode
    getlocal0
    getproperty stage
    push "TL"
    setproperty align
    getlex flash.external:ExternalInterface
    push "harness_call"
    getlocal0
    getproperty call_root
    callpropvoid addCallback 2
    getlex flash.external:ExternalInterface
    push "harness_get"
    getlocal0
    getproperty get_root
    callpropvoid addCallback 2
    getlex flash.external:ExternalInterface
    push "harness_probe"
    getlocal0
    getproperty probe
    callpropvoid addCallback 2
    getlocal0
    getlocal0
    getproperty loaderInfo
    getproperty parameters
    getproperty movie
    convert_s
    setproperty url
    ; Fetch the movie's bytes as they were built.
    .local request fetch
    getlex flash.net:URLRequest
    getlocal0
    getproperty url
    construct 1
    setlocal request
    getlex flash.net:URLLoader
    construct 0
    setlocal fetch
    getlocal fetch
    push "binary"
    setproperty dataFormat
    getlocal fetch
    push "complete"
    getlocal0
    getproperty on_bytes
    callpropvoid addEventListener 2
    getlocal fetch
    push "ioError"
    getlocal0
    getproperty on_failed
    callpropvoid addEventListener 2
    getlocal fetch
    getlocal request
    callpropvoid load 1
    returnvoid
  .end

  .method on_failed(event)
    getlex flash.external:ExternalInterface
    push "harness_ready"
    push "error: cannot fetch the movie"
    callpropvoid call 2
    returnvoid
  .end

  .method on_bytes(event)
    .local bytes
    getlocal event
    getproperty target
    getproperty data
    setlocal bytes
    ; Only "GFX" movies are expected here; anything else is reported, not loaded.
    getlocal bytes
    push 0
    getproperty []
    push 0x47
    ifne not_gfx
    getlocal bytes
    push 0
    push 0x46
    setproperty []
    getlocal bytes
    push 1
    push 0x57
    setproperty []
    getlocal bytes
    push 2
    push 0x53
    setproperty []
    getlocal0
    getlex flash.display:Loader
    construct 0
    setproperty loader
    getlocal0
    getlocal0
    getproperty loader
    callpropvoid addChild 1
    getlocal0
    getproperty loader
    getproperty contentLoaderInfo
    push "complete"
    getlocal0
    getproperty on_loaded
    callpropvoid addEventListener 2
    getlocal0
    getproperty loader
    getlocal bytes
    callpropvoid loadBytes 1
    returnvoid
  not_gfx:
    getlex flash.external:ExternalInterface
    push "harness_ready"
    push "error: the movie does not start with GFX"
    callpropvoid call 2
    returnvoid
  .end

  .method on_loaded(event)
    getlocal0
    getlocal0
    getproperty loader
    getproperty content
    setproperty target
    getlex flash.external:ExternalInterface
    push "harness_ready"
    push "loaded"
    callpropvoid call 2
    returnvoid
  .end

  ; The answer of the child's method, or "error: ..." when it threw.
  .method call_root(name, args)
    .local fn
  try_start:
    getlocal0
    getproperty target
    getlocal name
    getproperty []
    setlocal fn
    getlocal fn
    getlocal0
    getproperty target
    getlocal args
    callproperty apply 2
    returnvalue
  try_end:
  failed:
    push "error: "
    swap
    convert_s
    add
    returnvalue
    .try try_start try_end failed
  .end

  .method get_root(name)
    getlocal0
    getproperty target
    getlocal name
    getproperty []
    returnvalue
  .end

  ; A value inside the child, by a dotted path of property names and indexes ("lines.0.visible").
  .method probe(path)
    .local parts v i
  probe_try:
    getlocal path
    push "."
    callproperty split 1
    setlocal parts
    getlocal0
    getproperty target
    setlocal v
    push 0
    setlocal i
  step:
    getlocal i
    getlocal parts
    getproperty length
    ifge found
    getlocal v
    getlocal parts
    getlocal i
    getproperty []
    getproperty []
    setlocal v
    inclocal_i i
    jump step
  found:
    getlocal v
    returnvalue
  probe_end:
  probe_failed:
    push "error: "
    swap
    convert_s
    add
    returnvalue
    .try probe_try probe_end probe_failed
  .end
.end
