"""What run.sh does around the executor: its command line, the settings of a
configuration that a capture and a chart need, the capture of each test case, the
progress lines, the merged logs, the comparison with expected verdicts and the report."""
