# A print queue of the test's own, sourced by the print tests after program/harness.sh: a cupsd started for the test alone, with its
# configuration, spool, logs and socket in a folder of its own (nothing of the machine's CUPS is used, and no
# daemon needs to run before), and one PDF queue, ZRPDF, as its default printer. Programs reach it through
# CUPS_SERVER (the daemon's socket), which print_queue_start exports; the desktop's print dialogs and Qt's
# printing find ZRPDF as the default printer there.
#
# The queue is CUPS's generic PDF printer (the "Generic PDF Printer" PPD of cups-filters) writing through
# CUPS's file backend: the job goes through the daemon and its filter (pdftopdf) and comes out as one PDF file
# per job, with the program's text as it drew it. (cups-pdf's backend takes PostScript only and has Ghostscript
# write its PDF again, which leaves the text's characters unreadable; it also runs as root only.)
#
#   print_queue_start          starts the daemon and the queue (sets print_queue_dir, print_queue_pid); returns
#                              1 when it cannot
#   print_queue_job N          waits until job N is done (60 s at most) and sets job_pdf to its PDF file;
#                              returns 1 when the job did not complete
#   print_queue_stop           ends the daemon and removes its folder
#   print_queue_log            the daemon's error log (for a failure's report)

print_queue_start() {
  print_queue_dir=$(mktemp -d "${TMPDIR:-/tmp}/zr-print-queue.XXXXXX") || return 1
  local d=$print_queue_dir
  # The daemon runs its filters as an unprivileged user when it runs as root: they must reach the folder.
  chmod 755 "$d"
  mkdir -p "$d/etc/ppd" "$d/spool/tmp" "$d/cache" "$d/state" "$d/log" "$d/out"
  chmod 777 "$d/out"
  cat >"$d/etc/cups-files.conf" <<CONF
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/printcap
FileDevice Yes
SystemGroup $(id -gn)
CONF
  cat >"$d/etc/cupsd.conf" <<CONF
LogLevel info
Listen $d/cups.sock
Browsing No
DefaultShared No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  setsid /usr/sbin/cupsd -f -c "$d/etc/cupsd.conf" -s "$d/etc/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  print_queue_pid=$!
  local _
  for _ in $(seq 100); do
    [ -S "$d/cups.sock" ] && break
    kill -0 "$print_queue_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$d/cups.sock" ] || return 1
  export CUPS_SERVER="$d/cups.sock"
  lpadmin -p ZRPDF -E -v "file://$d/out/job.pdf" -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd \
    2>>"$d/log/lpadmin.err" || return 1
  lpadmin -d ZRPDF 2>>"$d/log/lpadmin.err" || return 1
  [ "$(lpstat -d 2>/dev/null)" = "system default destination: ZRPDF" ]
}

print_queue_job() { # N
  local n=$1 _ done=""
  job_pdf=""
  for _ in $(seq 600); do
    if lpstat -W completed -o ZRPDF 2>/dev/null | awk '{ print $1 }' | grep -qx "ZRPDF-$n"; then done=1; break; fi
    sleep 0.1
  done
  [ -n "$done" ] || return 1
  # The file backend writes every job to the same file: it is taken away for the next one.
  [ -f "$print_queue_dir/out/job.pdf" ] && mv "$print_queue_dir/out/job.pdf" "$print_queue_dir/out/job_$n.pdf" &&
    job_pdf="$print_queue_dir/out/job_$n.pdf"
  [ -n "$job_pdf" ] && [ -s "$job_pdf" ]
}

print_queue_log() {
  [ -n "${print_queue_dir:-}" ] && cat "$print_queue_dir/log/error_log" "$print_queue_dir/log/cupsd.out" \
    "$print_queue_dir/log/lpadmin.err" 2>/dev/null
}

print_queue_stop() {
  [ -z "${print_queue_pid:-}" ] || stop_group "$print_queue_pid"
  print_queue_pid=""
  [ -n "${print_queue_dir:-}" ] && rm -rf "$print_queue_dir"
  print_queue_dir=""
}
