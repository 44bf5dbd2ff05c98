-- The second run, on the database the first run left: RetVlrUVT defined
-- as 0 makes every employee meet a zero divisor (the base in UVT divides
-- by it), so nobody is calculated and nothing of theirs is written. The
-- health denominator changes to 6, so a health variable written anyway
-- would show as twice the first run's value. Tracing off: only the log
-- lines remain.
UPDATE CPT_PARAM SET VALOR = '0' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetVlrUVT';
UPDATE CPT_PARAM SET VALOR = '6' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetSemDenS';
UPDATE CPT_PARAM SET VALOR = '' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetDebugEmp';
