; Menu and images movie: the framework's menu panel and its image layer.
;
; root.ormel_set(title, search, position, rows, selected, description, search_label, no_matches)
;   draws the panel: banner with the title; a sub line with the search label, the search text and
;   "_" when search is a text (null: the position, e.g. "3/25"); up to 10 rows from the rows text
;   (LF-separated lines of kind letter, TAB, label, TAB, value; kinds "0"/"1" toggle off/on, "a"
;   action, "s" submenu), the row at index selected highlighted; the no-matches label as the only
;   row when a search text is shown and there are no rows; the description under the rows.
;   A text too wide for its place is cut with an ellipsis, never clipped or overdrawn: the search
;   text keeps its end, the title, labels and values their start; a label and its value that do
;   not fit side by side share the row.
; root.ormel_hide() hides the panel.
; root.ormel_images(text) shows the listed images (LF-separated lines of file, x, y, width, height,
;   TAB-separated), loading new ones and removing those no longer listed.
; Every method answers a value; the framework does not read it.

.movie width 1920 height 1080 rate 30
.font MenuFont DejaVuSans.ttf menu
.font MenuFontBold DejaVuSans-Bold.ttf menu bold
.document MenuView

.const MAX_ROWS 10
.const PANEL_X 64
.const PANEL_Y 64
.const PANEL_W 520
.const PAD 12
.const BANNER_H 76
.const BANNER_COLOUR 0x14507F
.const TITLE_SIZE 30
.const TITLE_DY 18
.const SUB_H 34
.const SUB_SIZE 18
.const SUB_DY 5
.const SUB_COLOUR 0xD8D8D8
.const ROW_H 38
.const ROW_SIZE 20
.const ROW_DY 5
.const MARK_W 32
.const MARK_SIZE 26
.const BOX 16
.const BACK_COLOUR 0x000000
.const BACK_ALPHA 0.8
.const TEXT_COLOUR 0xFFFFFF
.const SELECTED_BACK 0xF0F0F0
.const SELECTED_TEXT 0x101010
.const NOTE_COLOUR 0x9A9A9A
.const GAP 4
.const GUTTERS 4
.const ELLIPSIS "\u2026"
.const DESC_SIZE 18
.const DESC_COLOUR 0xDDDDDD

.class MenuFont extends flash.text:Font
.end

.class MenuFontBold extends flash.text:Font
.end

; One row of the panel: background, label, right-aligned value, and the submenu mark or the toggle.
.class MenuRow extends flash.display:Sprite
  .var back label_tf value_tf mark_tf toggle

  .init()
    getlocal0
    constructsuper 0
    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty back
    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty toggle
    getlocal0
    getlex MenuView
    callproperty text_field 0
    setproperty label_tf
    getlocal0
    getlex MenuView
    callproperty text_field 0
    setproperty value_tf
    getlocal0
    getlex MenuView
    callproperty text_field 0
    setproperty mark_tf
    getlocal0
    getlocal0
    getproperty back
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty value_tf
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty label_tf
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty mark_tf
    callpropvoid addChild 1
    getlocal0
    getlocal0
    getproperty toggle
    callpropvoid addChild 1
    returnvoid
  .end

  ; kind: "0", "1", "a", "s", or "n" for the no-matches note.
  .method show(kind, label, value, selected, top)
    .local colour g area room fmt lw vw half label_room value_room bx by
    push TEXT_COLOUR
    setlocal colour
    getlocal kind
    push "n"
    ifne not_note
    push NOTE_COLOUR
    setlocal colour
  not_note:
    getlocal selected
    iffalse coloured
    push SELECTED_TEXT
    setlocal colour
  coloured:

    getlocal0
    getproperty back
    getproperty graphics
    setlocal g
    getlocal g
    callpropvoid clear 0
    getlocal selected
    iffalse plain_back
    getlocal g
    push SELECTED_BACK
    push 0.95
    callpropvoid beginFill 2
    jump back_filled
  plain_back:
    getlocal g
    push BACK_COLOUR
    push BACK_ALPHA
    callpropvoid beginFill 2
  back_filled:
    getlocal g
    push PANEL_X
    getlocal top
    push PANEL_W
    push ROW_H
    callpropvoid drawRect 4
    getlocal g
    callpropvoid endFill 0

    ; Text area: the row less its padding and the mark column. A text field keeps 2 pixels clear
    ; on either side, so its text has the field's width less 4.
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    push MARK_W
    subtract
    setlocal area
    getlocal area
    push GUTTERS
    subtract
    setlocal room

    getlex flash.text:TextFormat
    push "MenuFont"
    push ROW_SIZE
    getlocal colour
    construct 3
    setlocal fmt
    getlocal fmt
    push "right"
    setproperty align
    getlocal0
    getproperty value_tf
    getlocal fmt
    setproperty defaultTextFormat
    getlocal0
    getproperty value_tf
    getlocal value
    setproperty text
    getlocal0
    getproperty value_tf
    push PANEL_X
    push PAD
    add
    setproperty x
    getlocal0
    getproperty value_tf
    getlocal top
    push ROW_DY
    add
    setproperty y
    getlocal0
    getproperty value_tf
    getlocal area
    setproperty width
    getlocal0
    getproperty value_tf
    push ROW_H
    setproperty height

    getlocal0
    getproperty label_tf
    getlex flash.text:TextFormat
    push "MenuFont"
    push ROW_SIZE
    getlocal colour
    construct 3
    setproperty defaultTextFormat
    getlocal0
    getproperty label_tf
    getlocal label
    setproperty text
    getlocal0
    getproperty label_tf
    push PANEL_X
    push PAD
    add
    setproperty x
    getlocal0
    getproperty label_tf
    getlocal top
    push ROW_DY
    add
    setproperty y
    getlocal0
    getproperty label_tf
    push ROW_H
    setproperty height

    ; Label and value side by side, PAD apart. When they do not fit, the one that needs at most
    ; half the room keeps its width and the other is cut with an ellipsis; else each gets half.
    getlocal room
    setlocal label_room
    push 0
    setlocal value_room
    getlocal value
    push ""
    ifeq rooms_set
    getlocal0
    getproperty label_tf
    getproperty textWidth
    setlocal lw
    getlocal0
    getproperty value_tf
    getproperty textWidth
    setlocal vw
    getlocal lw
    setlocal label_room
    getlocal vw
    setlocal value_room
    getlocal lw
    push PAD
    add
    getlocal vw
    add
    getlocal room
    ifle rooms_set
    getlocal room
    push PAD
    subtract
    push 2
    divide
    setlocal half
    getlocal half
    setlocal label_room
    getlocal half
    setlocal value_room
    getlocal lw
    getlocal half
    ifgt label_wide
    getlocal lw
    setlocal label_room
    getlocal room
    push PAD
    subtract
    getlocal lw
    subtract
    setlocal value_room
    jump rooms_set
  label_wide:
    getlocal vw
    getlocal half
    ifgt rooms_set
    getlocal vw
    setlocal value_room
    getlocal room
    push PAD
    subtract
    getlocal vw
    subtract
    setlocal label_room
  rooms_set:
    getlex MenuView
    getlocal0
    getproperty label_tf
    push ""
    getlocal label
    push ""
    getlocal label_room
    push false
    callpropvoid fit_text 6
    getlocal0
    getproperty label_tf
    getlocal label_room
    push GUTTERS
    add
    setproperty width
    getlex MenuView
    getlocal0
    getproperty value_tf
    push ""
    getlocal value
    push ""
    getlocal value_room
    push false
    callpropvoid fit_text 6

    ; Submenu mark.
    getlocal0
    getproperty mark_tf
    getlocal kind
    push "s"
    equals
    setproperty visible
    getlocal0
    getproperty mark_tf
    getlex flash.text:TextFormat
    push "MenuFont"
    push MARK_SIZE
    getlocal colour
    construct 3
    setproperty defaultTextFormat
    getlocal0
    getproperty mark_tf
    push "\u203A"
    setproperty text
    getlocal0
    getproperty mark_tf
    push PANEL_X
    push PANEL_W
    add
    push MARK_W
    subtract
    setproperty x
    getlocal0
    getproperty mark_tf
    getlocal top
    setproperty y
    getlocal0
    getproperty mark_tf
    push MARK_W
    setproperty width
    getlocal0
    getproperty mark_tf
    push ROW_H
    setproperty height

    ; Toggle: an outlined box, filled when on.
    getlocal0
    getproperty toggle
    getproperty graphics
    setlocal g
    getlocal g
    callpropvoid clear 0
    getlocal kind
    push "0"
    ifeq draw_toggle
    getlocal kind
    push "1"
    ifeq draw_toggle
    jump shown
  draw_toggle:
    push PANEL_X
    push PANEL_W
    add
    push MARK_W
    subtract
    push MARK_W
    push BOX
    subtract
    push 2
    divide
    add
    setlocal bx
    getlocal top
    push ROW_H
    push BOX
    subtract
    push 2
    divide
    add
    setlocal by
    getlocal g
    push 2
    getlocal colour
    callpropvoid lineStyle 2
    getlocal g
    getlocal bx
    getlocal by
    push BOX
    push BOX
    callpropvoid drawRect 4
    getlocal kind
    push "1"
    ifne shown
    getlocal g
    callpropvoid lineStyle 0
    getlocal g
    getlocal colour
    callpropvoid beginFill 1
    getlocal g
    getlocal bx
    push 4
    add
    getlocal by
    push 4
    add
    push BOX
    push 8
    subtract
    push BOX
    push 8
    subtract
    callpropvoid drawRect 4
    getlocal g
    callpropvoid endFill 0
  shown:
    getlocal0
    push true
    setproperty visible
    returnvoid
  .end
.end

; One listed image: a loader scaled to the asked size once its content is in.
.class ImageItem extends flash.display:Sprite
  .var loader want_w want_h loaded

  .init()
    .local info
    getlocal0
    constructsuper 0
    getlocal0
    push false
    setproperty loaded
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
    setlocal info
    getlocal info
    push "complete"
    getlocal0
    getproperty on_loaded
    callpropvoid addEventListener 2
    getlocal info
    push "ioError"
    getlocal0
    getproperty on_failed
    callpropvoid addEventListener 2
    getlocal info
    push "securityError"
    getlocal0
    getproperty on_failed
    callpropvoid addEventListener 2
    returnvoid
  .end

  .method load(file)
  load_try:
    getlocal0
    getproperty loader
    getlex flash.net:URLRequest
    getlocal file
    construct 1
    callpropvoid load 1
    returnvoid
  load_end:
  load_failed:
    pop
    returnvoid
    .try load_try load_end load_failed
  .end

  .method place(x, y, w, h)
    getlocal0
    getlocal x
    setproperty x
    getlocal0
    getlocal y
    setproperty y
    getlocal0
    getlocal w
    setproperty want_w
    getlocal0
    getlocal h
    setproperty want_h
    getlocal0
    getproperty loaded
    iffalse done
    getlocal0
    callpropvoid fit 0
  done:
    returnvoid
  .end

  .method on_loaded(event)
    getlocal0
    push true
    setproperty loaded
    getlocal0
    callpropvoid fit 0
    returnvoid
  .end

  ; A file that cannot be loaded stays an empty spot.
  .method on_failed(event)
    returnvoid
  .end

  .method fit()
    .local cw ch
    getlocal0
    getproperty loader
    push 1
    setproperty scaleX
    getlocal0
    getproperty loader
    push 1
    setproperty scaleY
    getlocal0
    getproperty loader
    getproperty width
    setlocal cw
    getlocal0
    getproperty loader
    getproperty height
    setlocal ch
    getlocal cw
    push 0
    ifngt done
    getlocal ch
    push 0
    ifngt done
    getlocal0
    getproperty loader
    getlocal0
    getproperty want_w
    getlocal cw
    divide
    setproperty scaleX
    getlocal0
    getproperty loader
    getlocal0
    getproperty want_h
    getlocal ch
    divide
    setproperty scaleY
  done:
    returnvoid
  .end

  .method dispose()
  unload_try:
    getlocal0
    getproperty loader
    callpropvoid unload 0
    returnvoid
  unload_end:
  unload_failed:
    pop
    returnvoid
    .try unload_try unload_end unload_failed
  .end
.end

; The image layer: one ImageItem per listed line, keyed by file and occurrence.
.class ImageLayer extends flash.display:Sprite
  .var keys items

  .init()
    getlocal0
    constructsuper 0
    getlocal0
    newarray 0
    setproperty keys
    getlocal0
    newarray 0
    setproperty items
    getlocal0
    push false
    setproperty mouseEnabled
    getlocal0
    push false
    setproperty mouseChildren
    returnvoid
  .end

  .method ormel_images(text)
    .local s lines i f file seen key at item new_keys new_items n
  images_try:
    getlex MenuView
    getlocal text
    callproperty text_of 1
    setlocal s
    newarray 0
    setlocal lines
    getlocal s
    push ""
    ifeq listed
    getlocal s
    push "\n"
    callproperty split 1
    setlocal lines
  listed:
    newobject 0
    setlocal seen
    newarray 0
    setlocal new_keys
    newarray 0
    setlocal new_items
    push 0
    setlocal i
  next_line:
    getlocal i
    getlocal lines
    getproperty length
    ifge listed_all
    getlocal lines
    getlocal i
    getproperty []
    push "\t"
    callproperty split 1
    setlocal f
    inclocal_i i
    getlocal f
    getproperty length
    push 5
    iflt next_line
    getlocal f
    push 0
    getproperty []
    setlocal file
    getlocal file
    push ""
    ifeq next_line
    ; The same file listed twice is shown twice.
    push 0
    setlocal n
    getlocal seen
    getlocal file
    getproperty []
    pushundefined
    ifstricteq first_time
    getlocal seen
    getlocal file
    getproperty []
    setlocal n
  first_time:
    getlocal seen
    getlocal file
    getlocal n
    increment
    setproperty []
    getlocal file
    push "\n"
    add
    getlocal n
    add
    setlocal key
    getlocal0
    getproperty keys
    getlocal key
    callproperty indexOf 1
    setlocal at
    getlocal at
    push 0
    iflt new_item
    getlocal0
    getproperty items
    getlocal at
    getproperty []
    setlocal item
    getlocal0
    getproperty keys
    getlocal at
    push 1
    callpropvoid splice 2
    getlocal0
    getproperty items
    getlocal at
    push 1
    callpropvoid splice 2
    jump place_item
  new_item:
    getlex ImageItem
    construct 0
    setlocal item
    getlocal0
    getlocal item
    callpropvoid addChild 1
    getlocal item
    getlocal file
    callpropvoid load 1
  place_item:
    getlocal item
    getlex MenuView
    getlocal f
    push 1
    getproperty []
    callproperty number_of 1
    getlex MenuView
    getlocal f
    push 2
    getproperty []
    callproperty number_of 1
    getlex MenuView
    getlocal f
    push 3
    getproperty []
    callproperty number_of 1
    getlex MenuView
    getlocal f
    push 4
    getproperty []
    callproperty number_of 1
    callpropvoid place 4
    getlocal new_keys
    getlocal key
    callpropvoid push 1
    getlocal new_items
    getlocal item
    callpropvoid push 1
    jump next_line
  listed_all:
    ; What is left was not listed this time.
    push 0
    setlocal i
  next_gone:
    getlocal i
    getlocal0
    getproperty items
    getproperty length
    ifge swept
    getlocal0
    getproperty items
    getlocal i
    getproperty []
    setlocal item
    getlocal item
    callpropvoid dispose 0
    getlocal0
    getlocal item
    callpropvoid removeChild 1
    inclocal_i i
    jump next_gone
  swept:
    getlocal0
    getlocal new_keys
    setproperty keys
    getlocal0
    getlocal new_items
    setproperty items
    getlocal new_items
    getproperty length
    returnvalue
  images_end:
  images_failed:
    pop
    push false
    returnvalue
    .try images_try images_end images_failed
  .end
.end

.class MenuView extends flash.display:MovieClip
  .var images panel banner title_tf sub sub_search sub_pos rows desc_back desc_tf

  .init()
    .local i row
    getlocal0
    constructsuper 0
    getlocal0
    push false
    setproperty mouseEnabled
    getlocal0
    push false
    setproperty mouseChildren
  fonts_try:
    getlex flash.text:Font
    getlex MenuFont
    callpropvoid registerFont 1
    getlex flash.text:Font
    getlex MenuFontBold
    callpropvoid registerFont 1
    jump fonts_done
  fonts_end:
  fonts_failed:
    ; Fonts still resolve by name inside this movie.
    pop
  fonts_done:
    .try fonts_try fonts_end fonts_failed

    getlocal0
    getlex ImageLayer
    construct 0
    setproperty images
    getlocal0
    getlocal0
    getproperty images
    callpropvoid addChild 1

    getlocal0
    getlex flash.display:Sprite
    construct 0
    setproperty panel
    getlocal0
    getproperty panel
    push false
    setproperty visible
    getlocal0
    getlocal0
    getproperty panel
    callpropvoid addChild 1

    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty banner
    getlocal0
    getproperty banner
    getproperty graphics
    push BANNER_COLOUR
    push 0.95
    callpropvoid beginFill 2
    getlocal0
    getproperty banner
    getproperty graphics
    push PANEL_X
    push PANEL_Y
    push PANEL_W
    push BANNER_H
    callpropvoid drawRect 4
    getlocal0
    getproperty panel
    getlocal0
    getproperty banner
    callpropvoid addChild 1

    getlocal0
    getlocal0
    push "MenuFontBold"
    push TITLE_SIZE
    push TEXT_COLOUR
    push true
    push "center"
    push PANEL_X
    push PANEL_Y
    push TITLE_DY
    add
    push PANEL_W
    callproperty panel_text 8
    setproperty title_tf

    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty sub
    getlocal0
    getproperty sub
    getproperty graphics
    push BACK_COLOUR
    push 0.9
    callpropvoid beginFill 2
    getlocal0
    getproperty sub
    getproperty graphics
    push PANEL_X
    push PANEL_Y
    push BANNER_H
    add
    push PANEL_W
    push SUB_H
    callpropvoid drawRect 4
    getlocal0
    getproperty panel
    getlocal0
    getproperty sub
    callpropvoid addChild 1

    getlocal0
    getlocal0
    push "MenuFont"
    push SUB_SIZE
    push SUB_COLOUR
    push false
    push "left"
    push PANEL_X
    push PAD
    add
    push PANEL_Y
    push BANNER_H
    add
    push SUB_DY
    add
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    callproperty panel_text 8
    setproperty sub_search
    getlocal0
    getlocal0
    push "MenuFont"
    push SUB_SIZE
    push SUB_COLOUR
    push false
    push "right"
    push PANEL_X
    push PAD
    add
    push PANEL_Y
    push BANNER_H
    add
    push SUB_DY
    add
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    callproperty panel_text 8
    setproperty sub_pos

    getlocal0
    newarray 0
    setproperty rows
    push 0
    setlocal i
  next_row:
    getlocal i
    push MAX_ROWS
    ifge rows_made
    getlex MenuRow
    construct 0
    setlocal row
    getlocal row
    push false
    setproperty visible
    getlocal0
    getproperty rows
    getlocal row
    callpropvoid push 1
    getlocal0
    getproperty panel
    getlocal row
    callpropvoid addChild 1
    inclocal_i i
    jump next_row
  rows_made:

    getlocal0
    getlex flash.display:Shape
    construct 0
    setproperty desc_back
    getlocal0
    getproperty panel
    getlocal0
    getproperty desc_back
    callpropvoid addChild 1
    getlocal0
    getlocal0
    push "MenuFont"
    push DESC_SIZE
    push DESC_COLOUR
    push false
    push "left"
    push PANEL_X
    push PAD
    add
    push 0
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    callproperty panel_text 8
    setproperty desc_tf
    getlocal0
    getproperty desc_tf
    push true
    setproperty wordWrap
    getlocal0
    getproperty desc_tf
    push "left"
    setproperty autoSize
    returnvoid
  .end

  ; Text fields use the embedded fonts only, and never take the mouse or the keyboard.
  .classmethod text_field()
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
    push false
    setproperty wordWrap
    getlocal tf
    returnvalue
  .end

  .method panel_text(font, size, colour, bold, align, x, y, width)
    .local tf fmt
    getlex MenuView
    callproperty text_field 0
    setlocal tf
    getlex flash.text:TextFormat
    getlocal font
    getlocal size
    getlocal colour
    getlocal bold
    construct 4
    setlocal fmt
    getlocal fmt
    getlocal align
    setproperty align
    getlocal tf
    getlocal fmt
    setproperty defaultTextFormat
    getlocal tf
    getlocal x
    setproperty x
    getlocal tf
    getlocal y
    setproperty y
    getlocal tf
    getlocal width
    setproperty width
    getlocal tf
    getlocal size
    push 12
    add
    setproperty height
    getlocal0
    getproperty panel
    getlocal tf
    callpropvoid addChild 1
    getlocal tf
    returnvalue
  .end

  ; "" for null or undefined, else the value as text.
  .classmethod text_of(v)
    getlocal v
    pushnull
    ifeq empty
    getlocal v
    convert_s
    returnvalue
  empty:
    push ""
    returnvalue
  .end

  ; Shows head, text and tail in tf; when they are wider than room pixels, text is cut with an
  ; ellipsis to the most characters that fit: its end is kept when keep_end is true (a text being
  ; typed), else its start.
  .classmethod fit_text(tf, head, text, tail, room, keep_end)
    .local lo hi mid
    getlocal tf
    getlocal head
    getlocal text
    add
    getlocal tail
    add
    setproperty text
    getlocal tf
    getproperty textWidth
    getlocal room
    ifle fitted
    ; The widest cut that fits has lo characters of text; hi bounds it from above.
    push 0
    setlocal lo
    getlocal text
    getproperty length
    push 1
    subtract
    setlocal hi
  narrow:
    getlocal lo
    getlocal hi
    ifge found
    getlocal lo
    getlocal hi
    add
    push 1
    add
    push 1
    rshift
    setlocal mid
    getlocal tf
    getlex MenuView
    getlocal head
    getlocal text
    getlocal tail
    getlocal mid
    getlocal keep_end
    callproperty cut_text 5
    setproperty text
    getlocal tf
    getproperty textWidth
    getlocal room
    ifgt too_wide
    getlocal mid
    setlocal lo
    jump narrow
  too_wide:
    getlocal mid
    push 1
    subtract
    setlocal hi
    jump narrow
  found:
    getlocal tf
    getlex MenuView
    getlocal head
    getlocal text
    getlocal tail
    getlocal lo
    getlocal keep_end
    callproperty cut_text 5
    setproperty text
  fitted:
    returnvoid
  .end

  ; head, k characters of text with the ellipsis where the rest was, then tail.
  .classmethod cut_text(head, text, tail, k, keep_end)
    getlocal keep_end
    iffalse keep_start
    getlocal head
    push ELLIPSIS
    add
    getlocal text
    getlocal text
    getproperty length
    getlocal k
    subtract
    callproperty substr 1
    add
    getlocal tail
    add
    returnvalue
  keep_start:
    getlocal head
    getlocal text
    push 0
    getlocal k
    callproperty substr 2
    add
    push ELLIPSIS
    add
    getlocal tail
    add
    returnvalue
  .end

  ; A finite number, or 0.
  .classmethod number_of(v)
    .local n
    getlocal v
    convert_d
    setlocal n
    findpropstrict isFinite
    getlocal n
    callproperty isFinite 1
    iffalse zero
    getlocal n
    returnvalue
  zero:
    push 0
    returnvalue
  .end

  .method ormel_set(title, search, position, rows, selected, description, search_label, no_matches)
    .local lines n i f top sel used desc
  set_try:
    getlex MenuView
    getlocal0
    getproperty title_tf
    push ""
    getlex MenuView
    getlocal title
    callproperty text_of 1
    push ""
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    push GUTTERS
    subtract
    push false
    callpropvoid fit_text 6

    ; Sub line: the search line while the page takes a search text, else the position. A search
    ; text too long for the line keeps its end and the cursor, after an ellipsis.
    getlocal search
    pushnull
    ifeq show_position
    getlex MenuView
    getlocal0
    getproperty sub_search
    getlex MenuView
    getlocal search_label
    callproperty text_of 1
    push " "
    add
    getlex MenuView
    getlocal search
    callproperty text_of 1
    push "_"
    push PANEL_W
    push PAD
    subtract
    push PAD
    subtract
    push GUTTERS
    subtract
    push true
    callpropvoid fit_text 6
    getlocal0
    getproperty sub_search
    push true
    setproperty visible
    getlocal0
    getproperty sub_pos
    push false
    setproperty visible
    jump sub_done
  show_position:
    getlocal0
    getproperty sub_pos
    getlex MenuView
    getlocal position
    callproperty text_of 1
    setproperty text
    getlocal0
    getproperty sub_pos
    push true
    setproperty visible
    getlocal0
    getproperty sub_search
    push false
    setproperty visible
  sub_done:

    newarray 0
    setlocal lines
    getlex MenuView
    getlocal rows
    callproperty text_of 1
    push ""
    ifeq split_done
    getlex MenuView
    getlocal rows
    callproperty text_of 1
    push "\n"
    callproperty split 1
    setlocal lines
  split_done:
    getlocal lines
    getproperty length
    setlocal n
    getlocal n
    push MAX_ROWS
    ifle counted
    push MAX_ROWS
    setlocal n
  counted:
    getlocal selected
    convert_i
    setlocal sel
    push PANEL_Y
    push BANNER_H
    add
    push SUB_H
    add
    setlocal top
    push 0
    setlocal used

    ; A search that found nothing shows the no-matches label as the only row.
    getlocal n
    push 0
    ifne show_rows
    getlocal search
    pushnull
    ifeq show_rows
    getlocal0
    getproperty rows
    push 0
    getproperty []
    push "n"
    getlex MenuView
    getlocal no_matches
    callproperty text_of 1
    push ""
    push false
    getlocal top
    callpropvoid show 5
    getlocal top
    push ROW_H
    add
    setlocal top
    push 1
    setlocal used

  show_rows:
    push 0
    setlocal i
  next_row:
    getlocal i
    getlocal n
    ifge rows_done
    getlocal lines
    getlocal i
    getproperty []
    push "\t"
    callproperty split 1
    setlocal f
    getlocal0
    getproperty rows
    getlocal i
    getproperty []
    getlocal f
    push 0
    getproperty []
    getlex MenuView
    getlocal f
    push 1
    getproperty []
    callproperty text_of 1
    getlex MenuView
    getlocal f
    push 2
    getproperty []
    callproperty text_of 1
    getlocal i
    getlocal sel
    equals
    getlocal top
    callpropvoid show 5
    getlocal top
    push ROW_H
    add
    setlocal top
    inclocal_i i
    jump next_row
  rows_done:
    getlocal used
    getlocal n
    add
    setlocal i
  hide_row:
    getlocal i
    push MAX_ROWS
    ifge rows_hidden
    getlocal0
    getproperty rows
    getlocal i
    getproperty []
    push false
    setproperty visible
    inclocal_i i
    jump hide_row
  rows_hidden:

    ; Description box under the rows, sized to its wrapped text.
    getlocal0
    getproperty desc_back
    getproperty graphics
    callpropvoid clear 0
    getlex MenuView
    getlocal description
    callproperty text_of 1
    setlocal desc
    getlocal desc
    push ""
    ifne show_desc
    getlocal0
    getproperty desc_tf
    push false
    setproperty visible
    jump desc_done
  show_desc:
    getlocal0
    getproperty desc_tf
    getlocal desc
    setproperty text
    getlocal0
    getproperty desc_tf
    getlocal top
    push GAP
    add
    push PAD
    add
    setproperty y
    getlocal0
    getproperty desc_tf
    push true
    setproperty visible
    getlocal0
    getproperty desc_back
    getproperty graphics
    push BACK_COLOUR
    push BACK_ALPHA
    callpropvoid beginFill 2
    getlocal0
    getproperty desc_back
    getproperty graphics
    push PANEL_X
    getlocal top
    push GAP
    add
    push PANEL_W
    getlocal0
    getproperty desc_tf
    getproperty height
    push PAD
    add
    push PAD
    add
    callpropvoid drawRect 4
    getlocal0
    getproperty desc_back
    getproperty graphics
    callpropvoid endFill 0
  desc_done:

    getlocal0
    getproperty panel
    push true
    setproperty visible
    push true
    returnvalue
  set_end:
  set_failed:
    pop
    push false
    returnvalue
    .try set_try set_end set_failed
  .end

  .method ormel_hide()
    getlocal0
    getproperty panel
    push false
    setproperty visible
    push true
    returnvalue
  .end

  .method ormel_images(text)
    getlocal0
    getproperty images
    getlocal text
    callproperty ormel_images 1
    returnvalue
  .end
.end
