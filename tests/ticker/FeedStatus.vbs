' Reads each feed's last result late-bound, as a script host would:
' FeedStatus.vbs LIST SECONDS sets the feed list, looks until every feed
' has been read (at most SECONDS), and prints one line a feed. Wine's
' script host has no working WScript.Sleep, so the looks follow each other.
Option Explicit
Dim g, i, bound, start, x

' True once every feed has a time: each feed's result comes as it is read.
Function AllRead()
    Dim k
    AllRead = True
    For k = 0 To g.FeedCount - 1
        If CDbl(g.FeedTime(k)) = 0 Then AllRead = False
    Next
End Function

Set g = WScript.CreateObject("Tavrino.TavrinoGadget")
g.FeedURLs = WScript.Arguments(0)
bound = CDbl(WScript.Arguments(1))
start = Timer
Do While Not AllRead()
    ' Timer starts again at midnight.
    If (Timer - start + 86400) Mod 86400 > bound Then Exit Do
Loop
WScript.Echo "count " & g.FeedCount
For i = 0 To g.FeedCount - 1
    WScript.Echo g.FeedAddress(i) & "|" & g.FeedOutcome(i) & "|" & g.FeedMessageCount(i) & "|" & CStr(CDbl(g.FeedTime(i)))
Next
On Error Resume Next
x = g.FeedOutcome(g.FeedCount)
WScript.Echo "past the end " & Err.Number
Set g = Nothing
