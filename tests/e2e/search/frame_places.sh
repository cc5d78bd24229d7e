# The places of the search and setup frames (618 x 546) that the end-to-end scripts click, in frame
# coordinates, and the way to the details of the recorder's newest setup change. Sourced after the harness; the
# sourcing script sets frame_x and frame_y to the open frame's place and defines list_rows MIN (the text lines
# of the shown view's list, at least MIN; it keeps them in $tmp/rows.txt).

click_frame() { click_at $((frame_x + $1)) $((frame_y + $2)); }
click_view() { click_at $((frame_x + 197 + $1)) $((frame_y + 83 + $2)); }

# The menu buttons across the frame's top (0 Search, 1 Backup, 2 Log, ...), the entries down its left column
# and the view's buttons along its bottom.
frame_button_x() { echo $((22 + 71 * $1 + 35)); }
frame_button_y=33
menu_entry_y() { echo $((74 + 1 + 40 * $1 + 17)); }
menu_entry_x=101
view_left_button_x=50 view_middle_button_x=253 view_right_button_x=352 view_button_y=407

# In the remote search's Log menu: the operation log, its newest entry (rows are 17 pixels from y 2 of the
# view, the newest first) and Details, whose list shows the entry's row, an empty row, then its value rows.
open_newest_setup_details() {
  click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y 3)))
  wait_for 30 list_rows 21 || fail "the operation log shows ${rows:-no} rows"
  click_view 100 10
  click_view "$view_right_button_x" "$view_button_y"
  details_shown() {
    list_rows 4 || return 1
    local -a tops
    read -r -a tops <<<"$(awk '$1 == "tops" { $1 = ""; print }' "$tmp/rows.txt")"
    [ $((tops[1] - tops[0])) -ge 30 ]
  }
  wait_for 30 details_shown || fail "no detail rows after Details: $(tr '\n' ' ' <"$tmp/rows.txt")"
}
