.movie width 1920 height 1080 rate 30
.font MenuFont DejaVuSans.ttf menu
.font MenuFontBold DejaVuSans-Bold.ttf menu bold
.document MenuView
.class MenuFont extends flash.text:Font
.end
.class MenuFontBold extends flash.text:Font
.end
.class MenuView extends flash.display:MovieClip
  .var speech_stage speech_error
  .method ormel_hide()
    push 0
    returnvalue
  .end
.end
