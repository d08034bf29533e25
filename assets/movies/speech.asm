.movie width 1920 height 1080 rate 30
.font SpeechFont DejaVuSans.ttf speech
.font SpeechFontBold DejaVuSans-Bold.ttf speech bold
.document SpeechView
.class SpeechFont extends flash.text:Font
.end
.class SpeechFontBold extends flash.text:Font
.end
.class SpeechView extends flash.display:MovieClip
  .var speech_stage speech_error
  .method speech_frame(text)
    push 0
    returnvalue
  .end
.end
