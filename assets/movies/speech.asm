; Speech movie: draws the speech bubbles and subtitles of one frame.
;
; root.speech_frame(text) takes the frame text: one line per bubble or subtitle, LF-separated, each
; 11 TAB-separated fields: kind ("b" bubble, "s" subtitle), x, y, size (percent), alpha (percent),
; colour (decimal RGB), box width, box height, name height, name tag, rows (joined by CR).
; It draws exactly those lines and hides the others, and answers the number drawn, or -1 when the
; frame is malformed (nothing changes on screen then; the reason is in root.speech_error).
; root.speech_stage says how the movie set itself up.
;
; The library lays the text out with the glyph advances of these fonts: rows in SpeechFont at 20 px,
; the name tag in SpeechFontBold at 17 px, 12 px of padding around the text, a 22 px name line.

.movie width 1920 height 1080 rate 30
.font SpeechFont DejaVuSans.ttf speech
.font SpeechFontBold DejaVuSans-Bold.ttf speech bold
.document SpeechView

.const MAX_LINES 64
.const ROW_SIZE 20
.const NAME_SIZE 17
.const PAD 12
.const GUTTER 2          ; a text field's inner margin
.const TAIL 12           ; the bubble's tail below the box, to the anchor point
.const TAIL_HALF 9
.const CORNER 16
.const BOX_COLOUR 0x101418
.const BOX_ALPHA 0.78
.const EDGE_ALPHA 0.9

.class SpeechFont extends flash.text:Font
.end

.class SpeechFontBold extends flash.text:Font
.end

; One drawn line: a box (with a tail for bubbles), the name tag and the rows. Its origin is the
; anchor point: the bottom centre for subtitles, the tail's tip for bubbles.
.class SpeechLine extends flash.display:Sprite
  .var box name_tf rows_tf

  .init()
    getlocal0
    constructsuper 0
    getlocal0
    push false
    setproperty mouseEnabled
    getlocal0
    push false
    setproperty mouseChildren
    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty box
    getlocal0
    getlocal0
    callproperty make_field 0
    setproperty name_tf
    getlocal0
    getlocal0
    callproperty make_field 0
    setproperty rows_tf
    getlocal0
    getlocal0
    getproperty box
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty name_tf
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty rows_tf
    callpropvoid addChild 1
    returnvoid
  .end

  .method make_field()
    .local tf
    getlex flash.text:TextField
    construct 0
    setlocal tf
    getlocal tf
    push true
    setproperty embedFonts
    getlocal tf
    push false
    setproperty selectable
    getlocal tf
    push false
    setproperty mouseEnabled
    getlocal tf
    push true
    setproperty multiline
    getlocal tf
    push false
    setproperty wordWrap
    getlocal tf
    returnvalue
  .end

  ; f: the parsed fields of one frame line (see SpeechView.parse_line).
  .method show(f)
    .local kind colour w h nh bottom top left g
    getlocal f
    push 0
    getproperty []
    setlocal kind
    getlocal f
    push 5
    getproperty []
    setlocal colour
    getlocal f
    push 6
    getproperty []
    setlocal w
    getlocal f
    push 7
    getproperty []
    setlocal h
    getlocal f
    push 8
    getproperty []
    setlocal nh

    getlocal0
    getlocal f
    push 1
    getproperty []
    setproperty x
    getlocal0
    getlocal f
    push 2
    getproperty []
    setproperty y
    getlocal0
    getlocal f
    push 3
    getproperty []
    push 100
    divide
    setproperty scaleX
    getlocal0
    getlocal f
    push 3
    getproperty []
    push 100
    divide
    setproperty scaleY
    getlocal0
    getlocal f
    push 4
    getproperty []
    push 100
    divide
    setproperty alpha

    ; A bubble's box ends TAIL above the anchor; a subtitle's box ends at it.
    push 0
    setlocal bottom
    getlocal kind
    push "b"
    ifne placed
    push 0
    push TAIL
    subtract
    setlocal bottom
  placed:
    getlocal bottom
    getlocal h
    subtract
    setlocal top
    getlocal w
    push -2
    divide
    setlocal left

    getlocal0
    getproperty box
    getproperty graphics
    setlocal g
    getlocal g
    callpropvoid clear 0
    getlocal g
    push 2
    getlocal colour
    push EDGE_ALPHA
    callpropvoid lineStyle 3
    getlocal g
    push BOX_COLOUR
    push BOX_ALPHA
    callpropvoid beginFill 2
    getlocal g
    getlocal left
    getlocal top
    getlocal w
    getlocal h
    push CORNER
    push CORNER
    callpropvoid drawRoundRect 6
    getlocal g
    callpropvoid endFill 0

    getlocal kind
    push "b"
    ifne no_tail
    ; The tail covers the box's edge where it joins, then gets its own two edges.
    getlocal g
    callpropvoid lineStyle 0
    getlocal g
    push BOX_COLOUR
    push BOX_ALPHA
    callpropvoid beginFill 2
    getlocal g
    push 0
    push TAIL_HALF
    subtract
    getlocal bottom
    push 2
    subtract
    callpropvoid moveTo 2
    getlocal g
    push TAIL_HALF
    getlocal bottom
    push 2
    subtract
    callpropvoid lineTo 2
    getlocal g
    push 0
    push 0
    callpropvoid lineTo 2
    getlocal g
    callpropvoid endFill 0
    getlocal g
    push 2
    getlocal colour
    push EDGE_ALPHA
    callpropvoid lineStyle 3
    getlocal g
    push 0
    push TAIL_HALF
    subtract
    getlocal bottom
    callpropvoid moveTo 2
    getlocal g
    push 0
    push 0
    callpropvoid lineTo 2
    getlocal g
    push TAIL_HALF
    getlocal bottom
    callpropvoid lineTo 2
  no_tail:

    ; Name tag in bold on its own line above the rows.
    getlocal0
    getproperty name_tf
    getlex flash.text:TextFormat
    push "SpeechFontBold"
    push NAME_SIZE
    getlocal colour
    push true
    construct 4
    setproperty defaultTextFormat
    getlocal0
    getproperty name_tf
    getlocal f
    push 9
    getproperty []
    setproperty text
    getlocal0
    getproperty name_tf
    getlocal left
    push PAD
    add
    push GUTTER
    subtract
    setproperty x
    getlocal0
    getproperty name_tf
    getlocal top
    push PAD
    add
    push GUTTER
    subtract
    setproperty y
    getlocal0
    getproperty name_tf
    getlocal w
    push PAD
    subtract
    push PAD
    subtract
    push GUTTER
    add
    push GUTTER
    add
    push GUTTER
    add
    setproperty width
    getlocal0
    getproperty name_tf
    getlocal nh
    push GUTTER
    add
    push GUTTER
    add
    setproperty height
    getlocal0
    getproperty name_tf
    getlocal nh
    push 0
    greaterthan
    setproperty visible

    ; Rows, already wrapped by the library and joined by CR.
    getlocal0
    getproperty rows_tf
    getlex flash.text:TextFormat
    push "SpeechFont"
    push ROW_SIZE
    getlocal colour
    construct 3
    setproperty defaultTextFormat
    getlocal0
    getproperty rows_tf
    getlocal f
    push 10
    getproperty []
    setproperty text
    getlocal0
    getproperty rows_tf
    getlocal left
    push PAD
    add
    push GUTTER
    subtract
    setproperty x
    getlocal0
    getproperty rows_tf
    getlocal top
    push PAD
    add
    getlocal nh
    add
    push GUTTER
    subtract
    setproperty y
    getlocal0
    getproperty rows_tf
    getlocal w
    push PAD
    subtract
    push PAD
    subtract
    push GUTTER
    add
    push GUTTER
    add
    push GUTTER
    add
    setproperty width
    getlocal0
    getproperty rows_tf
    getlocal h
    push PAD
    subtract
    getlocal nh
    subtract
    push GUTTER
    add
    push GUTTER
    add
    setproperty height

    getlocal0
    push true
    setproperty visible
    returnvoid
  .end
.end

.class SpeechView extends flash.display:MovieClip
  .var speech_stage speech_error lines fonts_state stage_state

  .init()
    getlocal0
    constructsuper 0
    getlocal0
    push ""
    setproperty speech_error
    getlocal0
    newarray 0
    setproperty lines
    getlocal0
    push false
    setproperty mouseEnabled
    getlocal0
    push false
    setproperty mouseChildren
    getlocal0
    push "stage: waiting"
    setproperty stage_state
    ; Fonts by name for every text field, whichever movie created it.
  fonts_try:
    getlex flash.text:Font
    getlex SpeechFont
    callpropvoid registerFont 1
    getlex flash.text:Font
    getlex SpeechFontBold
    callpropvoid registerFont 1
    getlocal0
    push "fonts: SpeechFont, SpeechFontBold"
    setproperty fonts_state
    jump fonts_done
  fonts_end:
  fonts_failed:
    push "fonts: not registered ("
    swap
    convert_s
    add
    push ")"
    add
    getlocal0
    swap
    setproperty fonts_state
  fonts_done:
    .try fonts_try fonts_end fonts_failed
    getlocal0
    getproperty stage
    pushnull
    ifeq wait_for_stage
    getlocal0
    callpropvoid setup_stage 0
    returnvoid
  wait_for_stage:
    getlocal0
    push "addedToStage"
    getlocal0
    getproperty on_added
    callpropvoid addEventListener 2
    getlocal0
    callpropvoid describe 0
    returnvoid
  .end

  .method on_added(event)
    getlocal0
    callpropvoid setup_stage 0
    returnvoid
  .end

  ; Frame coordinates are screen pixels: no scaling, origin at the top left.
  .method setup_stage()
  stage_try:
    getlocal0
    getproperty stage
    push "noScale"
    setproperty scaleMode
    getlocal0
    getproperty stage
    push "TL"
    setproperty align
    getlocal0
    push "stage: noScale TL "
    getlocal0
    getproperty stage
    getproperty stageWidth
    add
    push "x"
    add
    getlocal0
    getproperty stage
    getproperty stageHeight
    add
    setproperty stage_state
    jump stage_done
  stage_end:
  stage_failed:
    push "stage: not set up ("
    swap
    convert_s
    add
    push ")"
    add
    getlocal0
    swap
    setproperty stage_state
  stage_done:
    .try stage_try stage_end stage_failed
    getlocal0
    callpropvoid describe 0
    returnvoid
  .end

  .method describe()
    getlocal0
    push "speech movie 1; "
    getlocal0
    getproperty fonts_state
    add
    push "; "
    add
    getlocal0
    getproperty stage_state
    add
    setproperty speech_stage
    returnvoid
  .end

  .method speech_frame(text)
    .local s lines parsed i
  frame_try:
    push ""
    setlocal s
    getlocal text
    pushnull
    ifeq have_text
    getlocal text
    convert_s
    setlocal s
  have_text:
    ; Every line is checked before anything changes on screen.
    newarray 0
    setlocal parsed
    getlocal s
    push ""
    ifeq parsed_all
    getlocal s
    push "\n"
    callproperty split 1
    setlocal lines
    getlocal lines
    getproperty length
    push MAX_LINES
    ifle count_ok
    getlex Error
    push "the frame has "
    getlocal lines
    getproperty length
    add
    push " lines, at most "
    add
    push MAX_LINES
    add
    push " are drawn"
    add
    construct 1
    throw
  count_ok:
    push 0
    setlocal i
  parse_next:
    getlocal i
    getlocal lines
    getproperty length
    ifge parsed_all
    getlocal parsed
    getlocal0
    getlocal lines
    getlocal i
    getproperty []
    getlocal i
    increment
    callproperty parse_line 2
    callpropvoid push 1
    inclocal_i i
    jump parse_next
  parsed_all:
    getlocal0
    getlocal parsed
    callpropvoid draw 1
    getlocal0
    push ""
    setproperty speech_error
    getlocal parsed
    getproperty length
    returnvalue
  frame_end:
  frame_failed:
    getlocal0
    swap
    getproperty message
    convert_s
    setproperty speech_error
    push -1
    returnvalue
    .try frame_try frame_end frame_failed
  .end

  ; One frame line to [kind, x, y, size, alpha, colour, width, height, name height, name, rows].
  .method parse_line(line, number)
    .local f kind
    getlocal line
    push "\t"
    callproperty split 1
    setlocal f
    getlocal f
    getproperty length
    push 11
    ifeq count_ok
    getlex Error
    push "line "
    getlocal number
    add
    push ": "
    add
    getlocal f
    getproperty length
    add
    push " fields, 11 expected"
    add
    construct 1
    throw
  count_ok:
    getlocal f
    push 0
    getproperty []
    setlocal kind
    getlocal kind
    push "b"
    ifeq kind_ok
    getlocal kind
    push "s"
    ifeq kind_ok
    getlex Error
    push "line "
    getlocal number
    add
    push ": kind must be b or s"
    add
    construct 1
    throw
  kind_ok:
    getlocal kind
    getlocal0
    getlocal f
    push 1
    getlocal number
    push "x"
    push -1e9
    callproperty number_field 5
    getlocal0
    getlocal f
    push 2
    getlocal number
    push "y"
    push -1e9
    callproperty number_field 5
    getlocal0
    getlocal f
    push 3
    getlocal number
    push "size"
    push 1
    callproperty number_field 5
    ; Alpha outside 0..100 is clamped by the player; only its form is checked.
    getlocal0
    getlocal f
    push 4
    getlocal number
    push "alpha"
    push -1e9
    callproperty number_field 5
    getlocal0
    getlocal f
    push 5
    getlocal number
    push "colour"
    push 0
    callproperty number_field 5
    convert_u
    push 0xFFFFFF
    bitand
    getlocal0
    getlocal f
    push 6
    getlocal number
    push "box width"
    push 1
    callproperty number_field 5
    getlocal0
    getlocal f
    push 7
    getlocal number
    push "box height"
    push 1
    callproperty number_field 5
    getlocal0
    getlocal f
    push 8
    getlocal number
    push "name height"
    push 0
    callproperty number_field 5
    getlocal f
    push 9
    getproperty []
    getlocal f
    push 10
    getproperty []
    newarray 11
    returnvalue
  .end

  ; The number in field index of a line; a finite number of at least low, else an error.
  .method number_field(f, index, number, what, low)
    .local v n
    getlocal f
    getlocal index
    getproperty []
    setlocal v
    getlocal v
    push ""
    ifeq bad
    getlocal v
    convert_d
    setlocal n
    findpropstrict isFinite
    getlocal n
    callproperty isFinite 1
    iffalse bad
    getlocal n
    getlocal low
    iflt bad
    getlocal n
    returnvalue
  bad:
    getlex Error
    push "line "
    getlocal number
    add
    push ": bad "
    add
    getlocal what
    add
    push " \""
    add
    getlocal v
    add
    push "\""
    add
    construct 1
    throw
  .end

  ; Shows the parsed lines in order, reusing the pool of line sprites; hides the rest.
  .method draw(parsed)
    .local i line
    push 0
    setlocal i
  show_next:
    getlocal i
    getlocal parsed
    getproperty length
    ifge hide_rest
    getlocal0
    getproperty lines
    getproperty length
    getlocal i
    ifgt have_line
    getlex SpeechLine
    construct 0
    setlocal line
    getlocal0
    getproperty lines
    getlocal line
    callpropvoid push 1
    getlocal0
    getlocal line
    callpropvoid addChild 1
  have_line:
    getlocal0
    getproperty lines
    getlocal i
    getproperty []
    getlocal parsed
    getlocal i
    getproperty []
    callpropvoid show 1
    inclocal_i i
    jump show_next
  hide_rest:
    getlocal i
    getlocal0
    getproperty lines
    getproperty length
    ifge done
    getlocal0
    getproperty lines
    getlocal i
    getproperty []
    push false
    setproperty visible
    inclocal_i i
    jump hide_rest
  done:
    returnvoid
  .end
.end
